#!/bin/bash
# Starts a private X server and prints its display (":N") as the first line; then prints the
# name of every top-level window that becomes viewable on it, once each, until it is ended.
# The server ends with the script, even when the script is killed.
set -u
read_fd_pipe=$(mktemp -u)
mkfifo "$read_fd_pipe"
Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$read_fd_pipe" 2>/dev/null &
server=$!
read -r display < "$read_fd_pipe"
rm -f "$read_fd_pipe"
watcher=$$
( while kill -0 "$watcher" 2>/dev/null; do sleep 0.5; done; kill "$server" ) >/dev/null 2>&1 &
export DISPLAY=":$display"
echo "$DISPLAY"
declare -A seen
while :; do
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    case "$info" in
      *IsViewable*)
        name=$(printf '%s\n' "$info" | sed -n 's/^xwininfo: Window id: 0x[0-9a-f]* //p')
        if [ -z "${seen[$name]+x}" ]; then
          seen[$name]=1
          echo "$name"
        fi
        ;;
    esac
  done
  sleep 0.1
done
