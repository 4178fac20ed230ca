#!/usr/bin/env bash
# Installs what is missing, builds the program and the stand-in servers, and
# starts both on this machine: zyl-sandbox in the background with the demo
# world, on the addresses the program uses by default, and the program in a
# home folder of its own inside the build folder (the user's own ~/.ZYL is
# never touched), under a virtual X server when no display is set. The
# servers stop when the program exits. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

bash "$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZYL_BUILD_TESTS=OFF -DZYL_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j "$(nproc)"

program="$build/stage/bin/messenger"
sandbox="$build/stage/bin/zyl-sandbox"
world="$root/sandbox/worlds/demo.json"
home="$build/sandbox-home"
certificates="$home/sandbox-certificates"
settings="$home/.ZYL/local_setting.xml"

# The start-up screen offers the demo ICQ account, and the service's
# certificate is checked against the sandbox's own CA.
mkdir -p "$home/.ZYL"
if [ ! -e "$settings" ]; then
  cat >"$settings" <<EOF
<settings>
<group name="startup">
<setting><name>default login</name><value><string>100100</string></value></setting>
<setting><name>default protocolId</name><value><string>icq://</string></value></setting>
</group>
<group name="zyl server">
<setting><name>server ca file</name><value><string>$certificates/ca.pem</string></value></setting>
</group>
</settings>
EOF
fi

log="$home/zyl-sandbox.log"
HOME="$home" "$sandbox" --world "$world" --service-certificates "$certificates" >"$log" 2>&1 &
sandbox_pid=$!
trap 'kill "$sandbox_pid" 2>/dev/null || true; wait "$sandbox_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^zyl service ' "$log" && break
  kill -0 "$sandbox_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^zyl service ' "$log"; then
  echo "zyl-sandbox did not start (is another one running?):"
  cat "$log"
  exit 1
fi

cat <<EOF
The stand-in servers run on 127.0.0.1 ($log):
$(sed 's/^/  /' "$log")

What you can do:
  - Sign on: the start-up screen shows the demo ICQ account 100100; type the
    password demo100 and click "войти" under ICQ. The AIM demo account is
    zyldemo with the password demoaim (add it when the program asks, or sign
    on with it under AOL).
  - Chat: Echo (100003, AIM: aimecho) answers every message; Tanya (100120)
    types now and then and goes away; Boris left you an offline message and
    Pyotr (100130) asks for your authorisation once he has answered the
    anti-spam question.
  - History: "История" in the chat window's header (or in a contact's menu
    in the contact list) shows the conversation, kept after a restart.
  - The program's files are in $home/.ZYL; delete $home to start afresh.
  - Try recovery: run $sandbox --help for the fault switches (--fault drop
    --fault-after N, silent, garbage) and --contacts N for a large list.
EOF

run=("$program" "$@")
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}")
fi
# Without a session bus the password can be kept nowhere: a bus and a
# keyring of the demo's own (in its home) run with the program and stop
# with it.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  run=(env ZYL_KEYRING_HOME="$home" "$root/scripts/with-keyring.sh" "${run[@]}")
fi
HOME="$home" "${run[@]}"
