#!/usr/bin/env bash
# Runs a command on the current X display under openbox, which is started
# first (the command starts once openbox manages the screen, so that its
# first window is framed like any other) and stopped afterwards.
set -u
ready=$(mktemp -d)
openbox --sm-disable --startup "touch $ready/started" >/dev/null 2>&1 &
wm=$!
for _ in $(seq 200); do
  [ -e "$ready/started" ] && break
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
rm -rf "$ready"
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
