#!/usr/bin/env bash
# Runs a command on the current X display under openbox, which is started
# first and stopped afterwards. The command waits for the window manager
# itself where it needs one.
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $status
