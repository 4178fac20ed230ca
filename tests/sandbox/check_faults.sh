#!/bin/bash
# check_faults.sh <zyl-sandbox> <signon-probe> <demo world>: the demo world's
# accounts sign on, echo and hear their restless contact; a generated world
# signs on, over OSCAR and MRIM; and behind each fault switch a sign-on through the relay fails,
# while a fault that comes late lets it pass, and so does a connection
# after the faulty ones.
set -u
sandbox=$1
probe=$2
world=$3
output=$(mktemp)
certificates=$(mktemp -d)
home=$(mktemp -d)
pid=
trap 'stop; rm -rf "$output" "$certificates" "$home"' EXIT
export HOME=$home

stop() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  pid=
}

# start <arguments>: zyl-sandbox on free ports; sets $port to the OSCAR
# login server's.
start() {
  stop
  : >"$output"
  "$sandbox" --oscar-port 0 --mrim-login-port 0 --mrim-port 0 --service-port 0 --service-certificates "$certificates" \
    --http-port 0 "$@" >"$output" &
  pid=$!
  for _ in $(seq 100); do
    grep -q '^mrim ' "$output" && break
    sleep 0.1
  done
  port=$(sed -n 's/^oscar login 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$output")
  [ -n "$port" ] || { echo "zyl-sandbox $* printed no OSCAR address: $(cat "$output")"; exit 1; }
}

# probe <protocol> <uin> <password> <arguments>: the probe's output.
probe() {
  "$probe" --protocol "$1" --server 127.0.0.1 --port "$port" --uin "$2" --password "$3" "${@:4}"
}

start --world "$world"
heard=$(probe icq:// 100100 demo100 --send 100003 --text 'hello echo' --receive 1 --timeout 60)
echo "$heard"
grep -qx 'message 100003 hello echo' <<<"$heard" || { echo "the demo's echo did not answer"; exit 1; }
heard=$(probe aim:// zyldemo demoaim --timeout 60)
echo "$heard"
grep -qx 'state 5' <<<"$heard" || { echo "the demo's AIM account did not sign on"; exit 1; }

start --contacts 300
heard=$(probe icq:// 100100 demo100 --timeout 60)
grep -qx 'state 5' <<<"$heard" || { echo "the generated world did not sign on: $heard"; exit 1; }
mrimport=$(sed -n 's/^mrim login 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$output")
heard=$("$probe" --protocol mailru:// --server 127.0.0.1 --port "$mrimport" --uin demo@mail.ru --password demo --timeout 60)
grep -qx 'state 5' <<<"$heard" || { echo "the generated world's MRIM account did not sign on: $heard"; exit 1; }

for fault in drop garbage silent; do
  start --world "$world" --fault "$fault" --fault-after 2
  grep -q "^fault $fault after 2 packets: oscar bos 127\.0\.0\.1:" "$output" || { echo "no fault line: $(cat "$output")"; exit 1; }
  heard=$(probe icq:// 100100 demo100 --timeout 10 2>&1)
  status=$?
  echo "$fault: $heard"
  ! grep -qx 'state 5' <<<"$heard" && [ $status -ne 0 ] || { echo "$fault: signed on through the fault ($status)"; exit 1; }
done
start --world "$world" --fault drop --fault-after 100000
heard=$(probe icq:// 100100 demo100 --timeout 60)
grep -qx 'state 5' <<<"$heard" || { echo "the relay did not pass a sign-on: $heard"; exit 1; }
# Only the first connection faults: the next sign-on passes.
start --world "$world" --fault drop --fault-after 2 --fault-connections 1
heard=$(probe icq:// 100100 demo100 --timeout 10 2>&1)
! grep -qx 'state 5' <<<"$heard" || { echo "the first connection passed its fault: $heard"; exit 1; }
heard=$(probe icq:// 100100 demo100 --timeout 60)
grep -qx 'state 5' <<<"$heard" || { echo "the second connection got the fault: $heard"; exit 1; }

stop
for bad in "--fault sometimes" "--fault drop --fault-after x" "--fault drop --fault-connections x" "--contacts -1"; do
  # shellcheck disable=SC2086
  "$sandbox" --oscar-port 0 --mrim-login-port 0 --mrim-port 0 --service-port 0 --http-port 0 $bad >/dev/null 2>&1
  [ $? -eq 2 ] || { echo "zyl-sandbox took $bad"; exit 1; }
done
echo "faults: ok"
