#!/usr/bin/env bash
# Runs a command against a private Xvfb display (Mesa's software OpenGL), then stops the server.
#   scripts/with-xvfb.sh program args...
# Uses $DISPLAY as it is when VELLOMAR_USE_DISPLAY=1 (to watch tests on a real screen).
set -euo pipefail
if [ "${VELLOMAR_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then exec "$@"; fi

fdfile=$(mktemp)
# -displayfd lets the server pick a free display number and tell us which. -noreset keeps it serving
# while a test closes its last window and opens the next (a reset drops connections made meanwhile).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 1 100); do
  [ -s "$fdfile" ] && break
  kill -0 $xvfb 2>/dev/null || { echo "with-xvfb: Xvfb failed to start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$fdfile" ] || { echo "with-xvfb: Xvfb did not report a display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$fdfile")"
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
