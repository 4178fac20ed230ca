#!/bin/bash
# check_probe.sh <zyl-sandbox> <signon-probe>: the probe signs 100001 on at the
# OSCAR stand-in and ann@mail.ru at the MRIM one, which zyl-sandbox starts on
# free ports, and each is refused with a wrong password; over OSCAR two
# probes chat, and the echo bot answers.
set -u
sandbox=$1
probe=$2
output=$(mktemp)
trap 'kill "$pid" 2>/dev/null; rm -f "$output"' EXIT
"$sandbox" --oscar-port 0 --mrim-login-port 0 --mrim-port 0 >"$output" &
pid=$!
for _ in $(seq 100); do
  grep -q '^mrim ' "$output" && break
  sleep 0.1
done

# signs_on <listener> <protocol> <uin> <password>: signed on, then refused.
signs_on() {
  local port
  port=$(sed -n "s/^$1 127\.0\.0\.1:\([0-9]*\)\$/\1/p" "$output")
  [ -n "$port" ] || { echo "zyl-sandbox printed no address for $1"; exit 1; }
  local signed refused status
  signed=$("$probe" --protocol "$2" --server 127.0.0.1 --port "$port" --uin "$3" --password "$4" --timeout 60)
  status=$?
  echo "$signed"
  [ $status -eq 0 ] || { echo "$2: the probe ended with $status"; exit 1; }
  grep -qx 'state 5' <<<"$signed" || { echo "$2: no state 5"; exit 1; }

  refused=$("$probe" --protocol "$2" --server 127.0.0.1 --port "$port" --uin "$3" --password wrong --timeout 60)
  status=$?
  echo "$refused"
  [ $status -ne 0 ] || { echo "$2: a wrong password signed on"; exit 1; }
  grep -qx 'error 1' <<<"$refused" || { echo "$2: no error 1"; exit 1; }
}

signs_on "oscar login" icq:// 100001 secret1
signs_on "mrim login" mailru:// ann@mail.ru annsecret

# Two probes chat: 100002 waits for a message that 100001 sends it.
oscar_port=$(sed -n "s/^oscar login 127\.0\.0\.1:\([0-9]*\)\$/\1/p" "$output")
listener=$(mktemp)
"$probe" --server 127.0.0.1 --port "$oscar_port" --uin 100002 --password secret2 --receive 1 --timeout 60 >"$listener" &
listener_pid=$!
for _ in $(seq 300); do
  grep -qx 'state 5' "$listener" && break
  sleep 0.1
done
"$probe" --server 127.0.0.1 --port "$oscar_port" --uin 100001 --password secret1 --send 100002 --text 'hi Bob' --timeout 60 \
  || { echo "the message to 100002 was not sent"; exit 1; }
wait "$listener_pid"
status=$?
cat "$listener"
grep -qx 'message 100001 hi Bob' "$listener" || { rm -f "$listener"; echo "100002 got no message ($status)"; exit 1; }
rm -f "$listener"

# The echo bot answers with the same text.
echoed=$("$probe" --server 127.0.0.1 --port "$oscar_port" --uin 100001 --password secret1 --send 100003 --text echo --receive 1 --timeout 60)
echo "$echoed"
grep -qx 'message 100003 echo' <<<"$echoed" || { echo "the echo bot did not answer"; exit 1; }
