#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose default input is the monitor of a virtual
# mono sink "vsink" (48000 Hz): whatever is played into the sink is what the program captures.
#   scripts/with-pulse.sh program args...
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
pulseaudio -n -F "$runtime/vsink.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --log-target=file:"$runtime/pulse.log" &
pa=$!
# The command may have stopped the server itself (a test of a server dying): clean up either way.
trap 'kill $pa 2>/dev/null || true; wait $pa 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 $pa 2>/dev/null || { echo "with-pulse: pulseaudio failed to start" >&2; cat "$runtime/pulse.log" >&2; exit 1; }
  sleep 0.1
done
pactl info >/dev/null 2>&1 || { echo "with-pulse: server did not answer" >&2; exit 1; }
export VELLOMAR_PULSE_PID=$pa
status=0
"$@" || status=$?
exit $status
