#!/bin/bash
# check_probe.sh <zyl-sandbox> <signon-probe>: the probe signs 100001 on at the
# OSCAR stand-in and ann@mail.ru at the MRIM one, which zyl-sandbox starts on
# free ports, and each is refused with a wrong password; over each protocol
# two probes chat, and the echo bot answers.
set -u
sandbox=$1
probe=$2
output=$(mktemp)
certificates=$(mktemp -d)
# The MRIM probes cache their own avatars in a home of their own.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$output" "$certificates" "$home"' EXIT
export HOME=$home
"$sandbox" --oscar-port 0 --mrim-login-port 0 --mrim-port 0 --service-port 0 --service-certificates "$certificates" \
  --http-port 0 >"$output" &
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

# chats <listener> <protocol> <from> <password> <to> <password> <text>: two
# probes chat, <to> waiting for the message that <from> sends it.
chats() {
  local port heard pid status
  port=$(sed -n "s/^$1 127\.0\.0\.1:\([0-9]*\)\$/\1/p" "$output")
  heard=$(mktemp)
  "$probe" --protocol "$2" --server 127.0.0.1 --port "$port" --uin "$5" --password "$6" --receive 1 --timeout 60 \
    >"$heard" &
  pid=$!
  for _ in $(seq 300); do
    grep -qx 'state 5' "$heard" && break
    sleep 0.1
  done
  "$probe" --protocol "$2" --server 127.0.0.1 --port "$port" --uin "$3" --password "$4" --send "$5" --text "$7" \
    --timeout 60 || { echo "$2: the message to $5 was not sent"; rm -f "$heard"; exit 1; }
  wait "$pid"
  status=$?
  cat "$heard"
  grep -qx "message $3 $7" "$heard" || { rm -f "$heard"; echo "$2: $5 got no message ($status)"; exit 1; }
  rm -f "$heard"
}

# echoes <listener> <protocol> <uin> <password> <bot> <text>: the echo bot
# answers with the same text.
echoes() {
  local port echoed
  port=$(sed -n "s/^$1 127\.0\.0\.1:\([0-9]*\)\$/\1/p" "$output")
  echoed=$("$probe" --protocol "$2" --server 127.0.0.1 --port "$port" --uin "$3" --password "$4" --send "$5" \
    --text "$6" --receive 1 --timeout 60)
  echo "$echoed"
  grep -qx "message $5 $6" <<<"$echoed" || { echo "$2: the echo bot did not answer"; exit 1; }
}

chats "oscar login" icq:// 100001 secret1 100002 secret2 'hi Bob'
echoes "oscar login" icq:// 100001 secret1 100003 echo
chats "mrim login" mailru:// ann@mail.ru annsecret bob@mail.ru bobsecret 'привет, боб'
echoes "mrim login" mailru:// ann@mail.ru annsecret echo@mail.ru 'эхо'
