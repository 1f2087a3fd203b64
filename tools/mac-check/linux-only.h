// Names glibc declares in headers macOS also has, but macOS does not: a portable source that
// uses one compiles on Linux and fails on the Mac. Functions are poisoned ("attempt to use a
// poisoned identifier"); macros are removed, so a feature test (#ifdef O_PATH) sees what it
// sees on the Mac. Each header is included first so that its own declarations go through.
// Headers that exist only on Linux (<sys/prctl.h>, <linux/...>) are refused by the include
// check in mac-check instead (macos-headers.txt lists the ones macOS has).
#pragma once

#include <fcntl.h>
// posix_fadvise, posix_fallocate: no such calls (macOS: F_RDADVISE, F_PREALLOCATE).
// fallocate, readahead, sync_file_range, name_to_handle_at, open_by_handle_at: Linux's own.
#pragma GCC poison posix_fadvise posix_fallocate fallocate readahead sync_file_range
#pragma GCC poison name_to_handle_at open_by_handle_at vmsplice
#undef POSIX_FADV_NORMAL
#undef POSIX_FADV_RANDOM
#undef POSIX_FADV_SEQUENTIAL
#undef POSIX_FADV_WILLNEED
#undef POSIX_FADV_DONTNEED
#undef POSIX_FADV_NOREUSE
#undef O_PATH
#undef O_TMPFILE
#undef O_NOATIME
#undef O_DIRECT
#undef O_LARGEFILE
#undef F_SETPIPE_SZ
#undef F_GETPIPE_SZ
#undef F_OFD_GETLK
#undef F_OFD_SETLK
#undef F_OFD_SETLKW
#undef AT_EMPTY_PATH
#undef AT_NO_AUTOMOUNT

#include <unistd.h>
// pipe2, dup3: use pipe()/dup2() and fcntl(FD_CLOEXEC).
// execvpe, get_current_dir_name, getresuid/getresgid/setresuid/setresgid, syncfs,
// copy_file_range, gettid, close_range, euidaccess, eaccess, group_member: glibc's own.
#pragma GCC poison pipe2 dup3 execvpe get_current_dir_name getresuid getresgid setresuid
#pragma GCC poison setresgid syncfs copy_file_range gettid close_range euidaccess eaccess
#pragma GCC poison group_member

#include <stdlib.h>
// secure_getenv, canonicalize_file_name: glibc's own (macOS: getenv, realpath).
// qsort_r: macOS has one with its arguments in another order.
#pragma GCC poison secure_getenv canonicalize_file_name qsort_r

#include <string.h>
// mempcpy, memrchr, rawmemchr, strverscmp: glibc's own.
#pragma GCC poison mempcpy memrchr rawmemchr strverscmp

#include <errno.h>
// glibc's own names of the program (macOS: getprogname).
#pragma GCC poison program_invocation_name program_invocation_short_name

#include <sys/socket.h>
// accept4, recvmmsg, sendmmsg: Linux's own; SOCK_CLOEXEC and SOCK_NONBLOCK do not exist
// (macOS: fcntl after socket()).
#pragma GCC poison accept4 recvmmsg sendmmsg
#undef SOCK_CLOEXEC
#undef SOCK_NONBLOCK
#undef MSG_CMSG_CLOEXEC

#include <sys/mman.h>
// memfd_create, mremap: Linux's own.
#pragma GCC poison memfd_create mremap
#undef MAP_POPULATE
#undef MAP_HUGETLB
#undef MAP_LOCKED

#include <sched.h>
// unshare, setns, CPU affinity and sched_getcpu: Linux's own. (clone stays unpoisoned: Qt
// has methods of that name.)
#pragma GCC poison unshare setns sched_setaffinity sched_getaffinity sched_getcpu

#include <time.h>
// POSIX timers and clock_nanosleep: macOS has neither; nor these clocks.
#pragma GCC poison timer_create timer_settime timer_gettime timer_delete clock_nanosleep
#undef CLOCK_BOOTTIME
#undef CLOCK_MONOTONIC_COARSE
#undef CLOCK_REALTIME_COARSE

#include <signal.h>
// sigtimedwait, sigwaitinfo: not on macOS.
#pragma GCC poison sigtimedwait sigwaitinfo

#include <poll.h>
// ppoll: not on macOS.
#pragma GCC poison ppoll

#include <sys/stat.h>
// statx: Linux's own.
#pragma GCC poison statx

#include <sys/resource.h>
// prlimit: Linux's own (macOS: getrlimit/setrlimit for the caller only).
#pragma GCC poison prlimit

#include <pthread.h>
// macOS's pthread_setname_np names the calling thread only and takes one argument; the
// other _np calls are glibc's own.
#pragma GCC poison pthread_setname_np pthread_getattr_np pthread_setaffinity_np
#pragma GCC poison pthread_getaffinity_np pthread_timedjoin_np pthread_tryjoin_np

#include <spawn.h>
// glibc's own spawn extensions.
#pragma GCC poison posix_spawn_file_actions_addclosefrom_np
#undef POSIX_SPAWN_USEVFORK
