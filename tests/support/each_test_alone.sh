#!/usr/bin/env bash
# Runs each test of a GoogleTest program alone, in a process of its own,
# and fails when a run fails or its program does not end after its test:
# whatever a test leaves queued, its program must end after it. Arguments:
# the program and any wrapper before it (the program last), e.g.
# with-openbox.sh PROGRAM.
# ZYL_ALONE_TIMEOUT (seconds, 60) is how long a program may take to end once
# its test has ended; the test itself bounds its own waits, however long a
# busy machine makes them, and ZYL_ALONE_CEILING (seconds, 900) ends only a
# run stuck inside its test. ZYL_ALONE_JOBS (1) runs that many at once.
set -uo pipefail
jobs=${ZYL_ALONE_JOBS:-1}
program=${*: -1}
export ZYL_ALONE_LIMIT=${ZYL_ALONE_TIMEOUT:-60}
export ZYL_ALONE_CEILING_S=${ZYL_ALONE_CEILING:-900}

# "Suite." lines, each followed by its tests indented by two blanks; a
# parameterised name carries a comment after it.
names=$("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1; next } { print suite $1 }')
if [ -z "$names" ]; then
  echo "no tests listed by $program"
  exit 1
fi

run_one() {
  local name=$1
  shift
  local output
  output=$(mktemp)
  timeout -k 10 "$ZYL_ALONE_CEILING_S" "$@" --gtest_filter="$name" --gtest_brief=1 >"$output" 2>&1 &
  local pid=$!
  # Tenths of a second since GoogleTest's closing line, which it prints
  # once the test has ended.
  local after=0
  while kill -0 "$pid" 2>/dev/null; do
    if grep -q '^\[==========\] .* ran\.' "$output"; then
      after=$((after + 1))
      if [ "$after" -gt $((ZYL_ALONE_LIMIT * 10)) ]; then
        kill -TERM "$pid" 2>/dev/null
        wait "$pid"
        echo "DID NOT END within ${ZYL_ALONE_LIMIT} s of its test's end: $name"
        rm -f "$output"
        return 1
      fi
    fi
    sleep 0.1
  done
  wait "$pid"
  local status=$?
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "DID NOT END within ${ZYL_ALONE_CEILING_S} s: $name"
    rm -f "$output"
    return 1
  fi
  if [ $status -ne 0 ]; then
    echo "FAILED ($status): $name"
    tail -n 40 "$output"
    rm -f "$output"
    return 1
  fi
  rm -f "$output"
}
export -f run_one

count=$(echo "$names" | wc -l)
if echo "$names" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$@"; then
  echo "$count tests, each run alone, ended"
  exit 0
fi
exit 1
