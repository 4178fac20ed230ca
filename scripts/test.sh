#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root"
export LANG=C.UTF-8
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Ninja starts a target's sources before the libraries it links are done,
# which keeps both cores busy; a build folder made earlier keeps its own
# generator.
generator=()
if [ ! -e "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi

cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYL_SANITIZE=ON \
  -DZYL_BUILD_TESTS=ON -DZYL_BUILD_BENCHMARKS=ON
cmake --build "$build" -j "$jobs"
# Most tests wait on sockets and timers for much of their run, and each
# holds on a machine busier than this: twice as many runs as cores keep the
# cores busy.
ctest --test-dir "$build" --output-on-failure -j "$((2 * jobs))"
