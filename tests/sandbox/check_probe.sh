#!/bin/bash
# check_probe.sh <zyl-sandbox> <signon-probe>: the probe signs 100001 on at the
# OSCAR stand-in and ann@mail.ru at the MRIM one, which zyl-sandbox starts on
# free ports, and each is refused with a wrong password.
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

# Two probes chat through the MRIM stand-in: bob waits for a message, ann
# sends him one; then ann talks to the echo bot.
mrim_port=$(sed -n 's/^mrim login 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$output")
heard=$(mktemp)
"$probe" --protocol mailru:// --server 127.0.0.1 --port "$mrim_port" --uin bob@mail.ru --password bobsecret \
  --receive --timeout 60 >"$heard" &
listener=$!
for _ in $(seq 300); do
  grep -q '^onContactListLoaded()$' "$heard" && break
  sleep 0.1
done
said=$("$probe" --protocol mailru:// --server 127.0.0.1 --port "$mrim_port" --uin ann@mail.ru --password annsecret \
  --send bob@mail.ru --text 'привет, боб' --timeout 60)
status=$?
echo "$said"
[ $status -eq 0 ] || { echo "mrim chat: the sending probe ended with $status"; cat "$heard"; rm -f "$heard"; exit 1; }
wait "$listener"
status=$?
cat "$heard"
grep -qx 'message ann@mail.ru: привет, боб' "$heard" || { echo "mrim chat: bob heard no message"; rm -f "$heard"; exit 1; }
rm -f "$heard"
[ $status -eq 0 ] || { echo "mrim chat: the receiving probe ended with $status"; exit 1; }

echoed=$("$probe" --protocol mailru:// --server 127.0.0.1 --port "$mrim_port" --uin ann@mail.ru --password annsecret \
  --send echo@mail.ru --text 'эхо' --receive --timeout 60)
status=$?
echo "$echoed"
[ $status -eq 0 ] || { echo "mrim echo: the probe ended with $status"; exit 1; }
grep -qx 'message echo@mail.ru: эхо' <<<"$echoed" || { echo "mrim echo: no answer"; exit 1; }
