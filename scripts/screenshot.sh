#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture: the real program under Xvfb (software OpenGL) with a
# virtual sound source playing plucked chords over noise, the mesh grown from them for 25 seconds, the
# debug overlay and the panel.
#   bash scripts/screenshot.sh [OUTPUT.png]
# Installs what is missing and builds the release program first, as scripts/run.sh does. The program runs as
# a copy in a temporary folder with its own data folder, settings file and cache folder, so the repository's
# data/ (settings.xml, meshes) and the user's caches stay as they are.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
if [ -z "${VELLOMAR_SCREENSHOT_INSIDE:-}" ]; then
  out=$(realpath -m "${1:-$root/docs/screenshot.png}")
  cd "$root"
  source scripts/presets.sh
  bash scripts/install-deps.sh
  build_preset release vellomar
  mkdir -p "$(dirname "$out")"
  export VELLOMAR_SCREENSHOT_INSIDE=1
  unset VELLOMAR_USE_DISPLAY  # always a private 1280 x 800 screen, whatever the desktop
  exec "$here/with-xvfb.sh" "$here/with-pulse.sh" "$0" "$out"
fi

out=$1
growSeconds=${VELLOMAR_SCREENSHOT_SECONDS:-25}  # about 30 slices a second

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/data"
cp "$root/build-release/app/vellomar" "$work/vellomar"
export XDG_CACHE_HOME="$work/cache"  # FFTW's wisdom and Mesa's shader cache go there, not to the user's

# The program's defaults (the "Disc" shape, a slice every second frame), the debug overlay on whatever the
# defaults become, so the picture does not depend on the user's settings. Every group is named, so
# loading the file warns of none.
{
  printf '<Parameters>\r\n\t<group>\r\n\t\t<Show_Debug>1</Show_Debug>\r\n'
  for group in Select_a_shape Sound_Params Shape_Controls Cam_Position_Controls Color_Controls; do
    printf '\t\t<%s>\r\n\t\t</%s>\r\n' "$group" "$group"
  done
  printf '\t</group>\r\n</Parameters>\r\n'
} >"$work/data/settings.xml"

# The sound: four plucked chords, a second each, over pink noise, looped into the virtual sink whose
# monitor is the program's input.
for chord in "C3 E3 G3 C4" "A2 E3 A3 C4" "F2 C3 F3 A3" "G2 D3 G3 B3"; do
  tones=()
  for note in $chord; do tones+=(pluck "$note"); done
  sox -V1 -n -r 48000 -c 5 -b 16 -e signed-integer -t raw - synth 1 "${tones[@]}" pinknoise
done | sox -V1 -t raw -r 48000 -c 5 -b 16 -e signed-integer - -t raw -c 1 "$work/chords.raw" remix -
while cat "$work/chords.raw"; do :; done |
  pacat --playback --latency-msec=20 --format=s16le --rate=48000 --channels=1 &
pids+=($!)

"$work/vellomar" >"$work/program.log" 2>&1 &
program=$!
pids=("$program" "${pids[@]}")

# The window is up once xdotool finds it (there is no window manager: it sits at 0,0).
for _ in $(seq 1 200); do
  xdotool search --name '^Vellomar' >/dev/null 2>&1 && break
  kill -0 "$program" 2>/dev/null || { echo "screenshot: the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }
  sleep 0.05
done
sleep 1

# No window manager: the pointer's window takes the keys and clicks. Open the panel's parameters and close
# its three lower groups again (from the bottom up, so the rows above stay where they are), so the panel
# ends above the time line. Then bring the camera closer (a right-button drag upwards) and tilt the view
# (a left-button drag downwards), in small steps as a hand would.
click() {  # x, y: the panel sees the pointer arrive in one frame and the click in a later one
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click 1
  sleep 0.3
}
click 130 40
for y in 680 580 360; do click 130 "$y"; done
drag() {  # button, x, from y, to y
  xdotool mousemove "$2" "$3" mousedown "$1"
  local step=$(( $4 > $3 ? 10 : -10 ))
  for y in $(seq "$3" "$step" "$4"); do xdotool mousemove "$2" "$y"; sleep 0.03; done
  xdotool mouseup "$1"
  sleep 0.3
}
drag 3 700 520 200
drag 1 700 300 390
xdotool mousemove 960 330  # the program draws a dot at the pointer: out of the way

sleep "$growSeconds"
kill -0 "$program" 2>/dev/null || { echo "screenshot: the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }

# The screen is the window's size: a capture of the root is a capture of the window. Reduced to a palette
# of 128 colours, which keeps the PNG small.
import -window root "$work/shot.png"
failed() {
  echo "screenshot: $1; the program's log:" >&2
  cat "$work/program.log" >&2
  exit 1
}
grep -q '^\[notice \] ofSoundStream: capturing from "Monitor of VirtualSink"' "$work/program.log" ||
  failed "the program did not capture the virtual source"
# A black or blank window (no OpenGL) has a handful of colours; the grown scene has thousands.
[ "$(identify -format %k "$work/shot.png")" -ge 1000 ] || failed "the window looks empty"
convert "$work/shot.png" -dither None -colors 128 -define png:compression-level=9 "$out"
echo "screenshot: $out ($(stat -c %s "$out") bytes)"
