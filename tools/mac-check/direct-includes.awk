# Reads include-what-you-use's report and prints every POSIX header (the "POSIX and BSD" part
# of macos-headers.txt) a project file uses but does not include itself: it compiles here only
# because another header of glibc or libstdc++ brought it in, and the Mac's headers bring in
# others. ISO C's headers (<stdio.h>, <cstddef>...) come with the C++ library's own on both,
# and glibc declares some of their names in several (WEXITSTATUS in <stdlib.h> too): they are
# left to the compilers. So are glibc's and libstdc++'s private headers and C++ headers.
#
# Variables: project (the repository), build (the build folder), allowed (macos-headers.txt).
BEGIN {
    while ((getline line < allowed) > 0) {
        if (line ~ /^# POSIX/) posix = 1
        if (posix && line !~ /^#/ && line != "") known[line] = 1
    }
}
/ should add these lines:$/ {
    file = substr($0, 1, length($0) - length(" should add these lines:"))
    adding = index(file, project "/") == 1 || index(file, build "/") == 1
    next
}
/^$/ || / should remove these lines:$/ || /^The full include-list for / { adding = 0; next }
adding && /^#include </ {
    name = $2
    gsub(/[<>]/, "", name)
    if (!(name in known)) next
    why = $0
    sub(/^.*\/\/ /, "", why)
    printf "%s: does not include <%s> itself (%s); on a Mac no other header need bring it in\n", file, name, why
}
