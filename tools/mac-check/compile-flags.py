#!/usr/bin/env python3
"""Prints, one per line, the include folders and definitions the build compiles a source with,
taken from the build's compile_commands.json. A source the build here does not compile (a
macOS-only one) takes those of its Linux counterpart (FooMac.mm -> FooLinux.cpp), else those
of the first compiled source in its folder: the same target's folders and definitions.

usage: compile-flags.py BUILD/compile_commands.json SOURCE
"""
import json
import os
import shlex
import sys


def arguments(entry):
    if "arguments" in entry:
        return entry["arguments"]
    return shlex.split(entry["command"])


def main():
    commands_file, source = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(commands_file) as stream:
        entries = {os.path.realpath(os.path.join(e["directory"], e["file"])): e
                   for e in json.load(stream)}
    entry = entries.get(source)
    if entry is None:
        folder, name = os.path.split(source)
        stem, _ = os.path.splitext(name)
        if stem.endswith("Mac"):
            entry = entries.get(os.path.join(folder, stem[:-3] + "Linux.cpp"))
    if entry is None:
        siblings = sorted(f for f in entries if os.path.dirname(f) == os.path.dirname(source))
        if siblings:
            entry = entries[siblings[0]]
    if entry is None:
        sys.exit(f"mac-check: the build compiles nothing in the folder of {source}")

    kept = []
    words = iter(arguments(entry)[1:])
    for word in words:
        if word in ("-I", "-isystem", "-iquote", "-D", "-U", "-include"):
            kept += [word, next(words)]
        elif word.startswith(("-I", "-D", "-U", "-std=", "-W")) and word != "-Werror":
            kept.append(word)
        elif word in ("-o", "-c", "-MF", "-MT", "-MQ"):
            next(words)
    print("\n".join(kept))


if __name__ == "__main__":
    main()
