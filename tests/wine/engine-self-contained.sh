#!/usr/bin/env bash
# The engine payload runs on its own: a copy of it, with the system's Wine hidden behind empty
# mounts, still answers --version. Usage: engine-self-contained.sh <Resources folder>
set -euo pipefail
resources=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$resources/Engine" "$work/Engine"
mkdir "$work/empty"
# shellcheck disable=SC2016 # the inner script expands its own arguments
version=$(unshare -m bash -c '
  for d in /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/share/wine; do
    [ -d "$d" ] && mount --bind "$1/empty" "$d"
  done
  [ -z "$(ls -A /usr/lib/wine)" ] || { echo "system Wine still visible" >&2; exit 1; }
  HOME="$1" WINEDLLPATH="$1/Engine/lib/wine" "$1/Engine/bin/wine" --version' _ "$work")
echo "$version"
case "$version" in
  wine-8.0*) echo "1 passed, 0 failed" ;;
  *) echo "unexpected version: $version" >&2; exit 1 ;;
esac
