#!/bin/sh
# Runs the command on a session bus of its own, with an unlocked gnome-keyring;
# both stop when the command ends. The keyring lives in ZYL_KEYRING_HOME,
# which is also the command's home, when that is set (and stays), else in a
# throw-away home. Without those tools it runs the command as it is, and the
# test skips.
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  exec "$@"
fi
if [ -n "${ZYL_KEYRING_HOME:-}" ]; then
  home=$ZYL_KEYRING_HOME
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
fi
HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home dbus-run-session -- sh -c \
  'printf zyl-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "$@"' sh "$@"
