#!/usr/bin/env bash
# Fuzzes one reader with clang's libFuzzer:
# scripts/fuzz.sh TARGET SECONDS [libFuzzer options...].
# Builds build/fuzz (clang, AddressSanitizer, UndefinedBehaviorSanitizer and
# coverage for libFuzzer), with the protocol plug-ins, and runs TARGET on a
# copy of its seed corpus, so that the corpus in the tree stays the small
# one. The regression inputs are large on purpose and are replayed by ctest;
# fuzzing starts from the seeds, so that a run measures many small inputs.
# Findings are written to build/fuzz/findings/TARGET/; add each one, once
# fixed, to fuzz/regressions/TARGET/. A target that keeps a session across
# its inputs runs several times faster with -detect_leaks=0: libFuzzer then
# stops searching for leaks after every input that grew the session.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...] (a target is a fuzz/*_fuzz.cpp without _fuzz.cpp)" >&2
  exit 2
fi
target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
if [ ! -f "$root/fuzz/${target}_fuzz.cpp" ]; then
  echo "no fuzz target $target" >&2
  exit 2
fi

bash "$root/scripts/install-deps.sh"
runtime=$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null || true)
if ! command -v clang++ >/dev/null || [ -z "$runtime" ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

export CCACHE_BASEDIR="$root"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DZYL_FUZZ=ON -DZYL_BUILD_TESTS=ON -DZYL_BUILD_BENCHMARKS=OFF >/dev/null
# The protocol plug-ins too, as instrumented as the program that loads them.
cmake --build "$build" --target "${target}_fuzz" oscar mrim -j "${FUZZ_JOBS:-4}"

corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
cp -n "$root/fuzz/corpus/$target/"* "$corpus/"
cd "$findings"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
exec "$build/fuzz/${target}_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 "${@:3}"
