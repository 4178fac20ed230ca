#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it (under a virtual
# X server when no display is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZYL_BUILD_TESTS=OFF -DZYL_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)"

program="$build/stage/bin/messenger"
if [ ! -x "$program" ]; then
  echo "Built the support libraries; the program itself does not exist yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"
