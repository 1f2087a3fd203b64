# Reads clang's -H list of opened headers (with skipped ones) and reports every header a
# project file includes from the stand-in C library that macOS does not have, and every
# private libstdc++ header (bits/, ext/) a project file names: neither exists on the Mac.
#
# Variables: source (the compiled file), project (the repository), build (the build folder),
# checker (this folder, whose headers are Apple's, not the project's), libc (glibc's folder),
# cxx (libstdc++'s folder), allowed (macos-headers.txt).
BEGIN {
    while ((getline line < allowed) > 0)
        if (line !~ /^#/ && line != "") known[line] = 1
    stack[0] = source
}
/^\.+ / {
    depth = index($0, " ") - 1
    path = substr($0, depth + 2)
    stack[depth] = path
    includer = stack[depth - 1]
    if (!isProject(includer)) next
    if (index(path, cxx "/") == 1) {
        name = substr(path, length(cxx) + 2)
        sub(/^[^\/]*-linux-gnu\//, "", name) # libstdc++'s folder for the target's own headers
        if (name ~ /\//) report(includer, name, "is libstdc++'s own header; libc++ on the Mac has no such file")
    } else if (index(path, libc "/") == 1) {
        name = substr(path, length(libc) + 2)
        if (!(name in known)) report(includer, name, "does not exist on macOS (tools/mac-check/macos-headers.txt)")
    }
}
function isProject(file) {
    if (index(file, checker "/") == 1) return 0
    return index(file, project "/") == 1 || index(file, build "/") == 1
}
function report(includer, name, why) {
    key = includer SUBSEP name
    if (key in seen) return
    seen[key] = 1
    printf "%s: <%s> %s\n", includer, name, why
}
