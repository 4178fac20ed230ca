#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Idempotent: does nothing when every package is already present.
set -euo pipefail

build_packages=(
  cmake g++ ccache qtbase5-dev qttools5-dev qttools5-dev-tools libqt5webkit5-dev
  libqt5svg5-dev libqt5sql5-sqlite qtmultimedia5-dev libqt5x11extras5-dev libx11-dev
  libboost-dev nlohmann-json3-dev qtkeychain-qt5-dev libgtest-dev libgmock-dev
  libbenchmark-dev libssl-dev libfontconfig-dev libpng-dev lld ninja-build
)
run_packages=(
  xvfb xauth dbus-x11 gnome-keyring qt5-style-plugins qt5-image-formats-plugins
  fonts-liberation2 fonts-dejavu-core openssl openbox qttranslations5-l10n
)

missing=()
for package in "${build_packages[@]}" "${run_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
