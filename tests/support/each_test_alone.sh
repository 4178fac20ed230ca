#!/usr/bin/env bash
# Runs each test of a GoogleTest program alone, in a process of its own,
# and fails when a run does not end in time or fails: whatever a test
# leaves queued, its program must end after it. Arguments: the program and
# any wrapper before it (the program last), e.g. with-openbox.sh PROGRAM.
# ZYL_ALONE_TIMEOUT (seconds, 60) bounds one run, ZYL_ALONE_JOBS (1) runs
# that many at once.
set -uo pipefail
limit=${ZYL_ALONE_TIMEOUT:-60}
jobs=${ZYL_ALONE_JOBS:-1}
program=${*: -1}
export ZYL_ALONE_LIMIT=$limit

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
  output=$(timeout -k 10 "$ZYL_ALONE_LIMIT" "$@" --gtest_filter="$name" --gtest_brief=1 2>&1)
  local status=$?
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    echo "DID NOT END within ${ZYL_ALONE_LIMIT} s: $name"
    return 1
  fi
  if [ $status -ne 0 ]; then
    echo "FAILED ($status): $name"
    echo "$output" | tail -n 40
    return 1
  fi
}
export -f run_one

count=$(echo "$names" | wc -l)
if echo "$names" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$@"; then
  echo "$count tests, each run alone, ended"
  exit 0
fi
exit 1
