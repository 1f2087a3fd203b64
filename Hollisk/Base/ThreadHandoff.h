#pragma once

// Qt hands a task to its thread pool, and an event back to the main thread, under locks of its
// own that wait on futexes: ThreadSanitizer sees them only in a Qt built with it, which Debian's
// is not. What one thread wrote before the hand-over is then the other's to read, but the tool
// cannot tell and calls it a race. These two calls say it where Qt makes the hand-over, so that
// the tool still judges every access of ours; outside a ThreadSanitizer build they are nothing.
#if defined(__SANITIZE_THREAD__)
#define HOLLISK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HOLLISK_THREAD_SANITIZER 1
#endif
#endif

#ifdef HOLLISK_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace hollisk {

// Before handing work (or its result) to another thread through Qt: what this thread wrote so
// far is handed over with it. `token` names the hand-over; the taker names the same.
inline void handOver([[maybe_unused]] const void* token) {
#ifdef HOLLISK_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

// First thing on the thread that took the work over.
inline void takeOver([[maybe_unused]] const void* token) {
#ifdef HOLLISK_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

} // namespace hollisk
