# Prints the sources a CMakeLists.txt names only where APPLE is false: inside
# `if(NOT APPLE)`, or in the `else()` of `if(APPLE)`. One path a line, from the project's top.
#
# Variables: folder (the CMakeLists.txt's folder, from the project's top).
{
    line = $0
    sub(/#.*/, "", line)
}
line ~ /^[ \t]*if[ \t]*\(/ {
    kind = "other"
    if (line ~ /^[ \t]*if[ \t]*\([ \t]*APPLE[ \t]*\)/) kind = "apple"
    if (line ~ /^[ \t]*if[ \t]*\([ \t]*NOT[ \t]+APPLE[ \t]*\)/) kind = "elsewhere"
    stack[++depth] = kind
    next
}
line ~ /^[ \t]*elseif[ \t]*\(/ {
    stack[depth] = "other"
    next
}
line ~ /^[ \t]*else[ \t]*\(/ {
    if (stack[depth] == "apple") stack[depth] = "elsewhere"
    else if (stack[depth] == "elsewhere") stack[depth] = "apple"
    next
}
line ~ /^[ \t]*endif[ \t]*\(/ {
    depth--
    next
}
{
    elsewhere = 0
    for (i = 1; i <= depth; i++)
        if (stack[i] == "elsewhere") elsewhere = 1
    if (!elsewhere) next
    count = split(line, words, /[ \t()"]+/)
    for (i = 1; i <= count; i++) {
        word = words[i]
        if (word !~ /\.(cpp|c|mm)$/) continue
        if (sub(/^\$\{CMAKE_SOURCE_DIR\}\//, "", word)) print word
        else if (sub(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\//, "", word)) print prefix() word
        else if (word !~ /\$/) print prefix() word
        else print word # a path through another variable: reported as it stands
    }
}
function prefix() {
    return folder == "" ? "" : folder "/"
}
