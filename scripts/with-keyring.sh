#!/bin/sh
# Runs the command on a session bus of its own, with an unlocked, empty
# gnome-keyring in a throw-away home; without those tools it runs the command
# as it is, and the test skips.
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  exec "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home dbus-run-session -- sh -c \
  'printf zyl-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "$@"' sh "$@"
