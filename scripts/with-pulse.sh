#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose default input is the monitor of a virtual
# mono sink "vsink" (48000 Hz): whatever is played into the sink is what the program captures.
#   scripts/with-pulse.sh program args...
# The command sees VELLOMAR_PULSE_PID (the server's process id) and VELLOMAR_PULSE_COMMAND (the command line
# that starts it, for a test that restarts it; such a test stops the server it started itself).
set -euo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
cat > "$runtime/vsink.pa" <<'PA'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=vsink rate=48000 channels=1 sink_properties=device.description=VirtualSink
set-default-sink vsink
set-default-source vsink.monitor
PA
export XDG_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
export HOME="${HOME:-$runtime}"
# The server's command line, exported so a test can start the same server again after stopping it.
server="pulseaudio -n -F $runtime/vsink.pa --daemonize=no --exit-idle-time=-1 --use-pid-file=no"
server+=" --log-target=file:$runtime/pulse.log"
$server &
pa=$!
# The command may have stopped the server itself (a test of a server dying) or left it frozen (a test of
# one that does not answer): clean up either way.
trap 'kill -CONT $pa 2>/dev/null || true; kill $pa 2>/dev/null || true; wait $pa 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 $pa 2>/dev/null || { echo "with-pulse: pulseaudio failed to start" >&2; cat "$runtime/pulse.log" >&2; exit 1; }
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "with-pulse: server did not answer" >&2; exit 1; }
export VELLOMAR_PULSE_PID=$pa
export VELLOMAR_PULSE_COMMAND="$server"
status=0
"$@" || status=$?
exit $status
