#!/bin/bash
# check_probe.sh <zyl-sandbox> <oscar-probe>: the probe signs 100001 on at the
# stand-in that zyl-sandbox starts on free ports, and is refused with a wrong
# password.
set -u
sandbox=$1
probe=$2
output=$(mktemp)
trap 'kill "$pid" 2>/dev/null; rm -f "$output"' EXIT
"$sandbox" --oscar-port 0 --mrim-port 0 >"$output" &
pid=$!
for _ in $(seq 100); do
  grep -q '^oscar login ' "$output" && break
  sleep 0.1
done
port=$(sed -n 's/^oscar login 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$output")
[ -n "$port" ] || { echo "zyl-sandbox printed no login address"; exit 1; }

signed=$("$probe" --server 127.0.0.1 --port "$port" --uin 100001 --password secret1 --timeout 60)
status=$?
echo "$signed"
[ $status -eq 0 ] || { echo "the probe ended with $status"; exit 1; }
grep -qx 'state 5' <<<"$signed" || { echo "no state 5"; exit 1; }

refused=$("$probe" --server 127.0.0.1 --port "$port" --uin 100001 --password wrong --timeout 60)
status=$?
echo "$refused"
[ $status -ne 0 ] || { echo "a wrong password signed on"; exit 1; }
grep -qx 'error 1' <<<"$refused" || { echo "no error 1"; exit 1; }
