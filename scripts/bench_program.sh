#!/usr/bin/env bash
# Whole-program benchmark: the real program under Xvfb (software OpenGL) with a virtual sound source
# playing pink noise. Prints the start-up time (exec to the first frame on screen) and the frames per
# second while the mesh grows, at 0, 1,000, 3,000 slices and the full mesh, each beside its goal.
#   scripts/bench_program.sh BUILD_DIR [FULL]
# BUILD_DIR holds the program (app/vellomar), bench/frame_probe.so (which watches buffer swaps and draw
# calls from outside: the program is not changed) and bench/bare_window (a bare GLFW program that only
# opens the same window: the start-up floor, timed beside the program in the same period). FULL is the
# "Max Mesh Length" of the growth run (default 10000, the program's default; the run takes minutes).
# VELLOMAR_BENCH_PROGRAM=path times another build of the program (an older one, for before and after).
# VELLOMAR_BENCH_STARTUP_ONLY=1 stops after the start-up lines.
# A copy of the program runs in a temporary folder with its own data folder, settings file and cache
# folder, so the repository's data/settings.xml and the user's caches stay as they are.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${VELLOMAR_BENCH_INSIDE:-}" ]; then
  export VELLOMAR_BENCH_INSIDE=1
  exec "$here/with-xvfb.sh" "$here/with-pulse.sh" "$0" "$@"
fi

build=$(realpath "$1")
program=$(realpath "${VELLOMAR_BENCH_PROGRAM:-$build/app/vellomar}")
probe="$build/bench/frame_probe.so"
bare="$build/bench/bare_window"
full=${2:-10000}
startupRuns=${VELLOMAR_BENCH_STARTUP_RUNS:-8}
bands=32
perSlice=$((3 * (2 * (bands + 3) + 4)))  # indices of the 74 triangles that join two slices of 32 bands

work=$(mktemp -d)
noise=()
running=""
cleanup() {
  if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; wait "$running" 2>/dev/null || true; fi
  for pid in "${noise[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/data"
cp "$program" "$work/vellomar"
export XDG_CACHE_HOME="$work/cache"  # FFTW's wisdom and Mesa's shader cache start empty

# Only the parameters named here are set; the rest keep the program's defaults ("Show Debug" on).
settings() {  # pause(0/1)
  printf '<Parameters>\r\n\t<group>\r\n\t\t<Pause_Mesh>%s</Pause_Mesh>\r\n\t\t<Sound_Params>\r\n' "$1"
  printf '\t\t\t<Num_FFT_Bins>%s</Num_FFT_Bins>\r\n\t\t\t<Sample_frame_skip>1</Sample_frame_skip>\r\n' "$bands"
  printf '\t\t</Sound_Params>\r\n\t\t<Shape_Controls>\r\n\t\t\t<Max_Mesh_Length>%s</Max_Mesh_Length>\r\n' "$full"
  printf '\t\t</Shape_Controls>\r\n\t</group>\r\n</Parameters>\r\n'
}

# Pink noise at a steady level into the virtual sink, for as long as the benchmark runs.
mkfifo "$work/noise"
sox -q -n -r 48000 -c 1 -b 16 -e signed-integer -t raw - synth 7200 pinknoise vol 0.5 >"$work/noise" &
noise+=($!)
pacat --playback --latency-msec=20 --format=s16le --rate=48000 --channels=1 <"$work/noise" &
noise+=($!)

# Starts the program (or $2) with the probe; the probe's lines go to $1.
start() {
  VELLOMAR_PROBE_OUT="$1" LD_PRELOAD="$probe" "${2:-$work/vellomar}" >"$work/program.log" 2>&1 &
  running=$!
}
stop() {
  kill "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  running=""
}
# Waits until the probe file has at least $2 swaps (or the program ends); false on time-out ($3 s).
waitSwaps() {
  local deadline=$((SECONDS + $3))
  local swaps=0
  while [ "$swaps" -lt "$2" ]; do
    kill -0 "$running" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/program.log" >&2; return 1; }
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.01
    swaps=$(grep -c '^swap' "$1" 2>/dev/null || true)
    swaps=${swaps:-0}
  done
}

median_spread() {  # numbers on stdin -> "median [min - max]"
  sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2;
                 printf "%.3f s [%.3f - %.3f, %d runs]", m, v[1], v[NR], NR}'
}

# ---- start-up. Each run of the program is followed by one of the bare window, so both see the machine in
# the same state. Warm runs share the cache folder: the first of them finds it empty and is left out, the
# later ones find what it left. Cold runs each start with an empty cache folder (no FFTW wisdom) and Mesa's
# shader cache turned off.
settings 0 >"$work/data/settings.xml"
startupTime() {  # probe file, start time -> "seconds to the first swap, seconds of FFTW planning on the
                 # main thread before it (what holds up the first frame)"
  awk -v t0="$2" '/^swap/ && !s {s = ($2 - t0) / 1e9} /^plan/ && !s && $3 == "main" {p += $2 / 1e9}
                  END {printf "%.4f %.4f\n", s, p}' "$1"
}
startupRuns() {  # name, runs: times the program and the bare window into $work/NAME.program, NAME.bare
  : >"$work/$1.program"
  : >"$work/$1.bare"
  for run in $(seq 1 "$2"); do
    for who in program bare; do
      out="$work/$1.$who.$run"
      [ -z "${coldCache:-}" ] || export XDG_CACHE_HOME="$coldCache.$run"
      t0=$(date +%s%N)
      if [ $who = program ]; then start "$out"; else start "$out" "$bare"; fi
      waitSwaps "$out" 1 60
      stop
      startupTime "$out" "$t0" >>"$work/$1.$who"
    done
  done
}
startupRuns warm "$startupRuns"
coldCache="$work/cold-cache"
export MESA_SHADER_CACHE_DISABLE=true
startupRuns cold "$startupRuns"
coldCache=""
unset MESA_SHADER_CACHE_DISABLE
export XDG_CACHE_HOME="$work/cache"
for who in program bare; do tail -n +2 "$work/warm.$who" >"$work/later.$who"; done
median() { sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
field() { cut -d' ' -f"$2" "$work/$1"; }  # file, field number
echo "start-up, exec to the first frame ($startupRuns runs of each; median [min - max])"
echo "  warm (FFTW wisdom and shader cache of an earlier run; the first run, which made them, left out):"
echo "    program:      $(field later.program 1 | median_spread), FFTW planning on the main thread" \
     "$(field later.program 2 | median_spread)"
echo "    bare window:  $(field later.bare 1 | median_spread)"
awk -v p="$(field later.program 1 | median)" -v b="$(field later.bare 1 | median)" \
  'BEGIN {printf "    program / bare window: %.2fx (goal: at most 1.4x); its own time beyond the window %.3f s\n", p / b, p - b}'
echo "  cold (no FFTW wisdom, Mesa's shader cache off):"
echo "    program:      $(field cold.program 1 | median_spread) (goal: under 0.5 s), FFTW planning on the" \
     "main thread $(field cold.program 2 | median_spread)"
echo "    bare window:  $(field cold.bare 1 | median_spread)"
[ -z "${VELLOMAR_BENCH_STARTUP_ONLY:-}" ] || exit 0

# ---- frames per second. Frame rates are taken over the frames between two swaps on the probe's clock.
# The mesh's size in a frame: the vertices its draw reaches, 36 a slice (with the kept scene only the
# appended part is drawn, and nothing at all while it doesn't grow: the size then stays what it was).
perSliceVertices=$((bands + 4))
slicesOf() {  # probe file -> "ns slices" per swap
  awk -v v="$perSliceVertices" '/^swap/ { if ($4 > 0) s = int($4 / v + 0.5); print $2, s + 0 }' "$1"
}
fpsOf() {  # probe file, lowest slices, highest slices -> "fps (frame time median / 90th percentile)"
  slicesOf "$1" | awk -v lo="$2" -v hi="$3" '
    { if ($2 >= lo && $2 <= hi) { if (n++) print ($1 - last) / 1e6; last = $1 } else if (n) exit }' | sort -g | awk '
    { d[NR] = $1; total += $1 }
    END { if (NR < 2) { printf "too few frames"; exit }
          printf "%6.1f fps  (frame time median %.1f ms, 90th percentile %.1f ms, %d frames)",
                 NR * 1000 / total, d[int((NR + 1) / 2)], d[int(NR * 0.9 + 0.5)], NR }'
}
cpuSeconds() {  # pid -> user + system CPU seconds so far, all threads
  awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"
}
cpuPerSecond() {  # pid, seconds -> CPU-seconds per second over that time
  local c0 t0 c1 t1
  c0=$(cpuSeconds "$1"); t0=$(date +%s%N)
  sleep "$2"
  c1=$(cpuSeconds "$1"); t1=$(date +%s%N)
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN {printf "%.3f", (c1 - c0) / ((t1 - t0) / 1e9)}'
}

echo "frames per second while the mesh grows (goal: 60, the frame-rate cap; pink noise in, overlay on,"
echo "  \"Sample frame skip\" 1, $bands bands; slices counted from the mesh's draw calls)"

# An empty mesh: growth paused for ten seconds, the first two left out; the CPU the whole process uses
# meanwhile.
settings 1 >"$work/data/settings.xml"
start "$work/empty"
sleep 2
emptyCpu=$(cpuPerSecond "$running" 8)
stop
awk '/^swap/ && !t0 {t0 = $2} /^swap/ && $2 - t0 > 2e9 {print}' "$work/empty" >"$work/empty.steady"
emptyFps=$(fpsOf "$work/empty.steady" 0 0)
printf '  %6s slices: %s  goal 60\n' 0 "$emptyFps"

# Growth until the mesh is full (it then starts again from empty). At 3,000 slices (when the mesh gets
# that far) the growth is paused with the 'p' key for nine seconds, for the CPU a still scene costs.
pauseAt=3000
settings 0 >"$work/data/settings.xml"
start "$work/grow"
limit=$((SECONDS + 120 + full / 4))
grown=0
pausedCpu=""
while [ $SECONDS -lt $limit ]; do
  sleep 2
  kill -0 "$running" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/program.log" >&2; exit 1; }
  grown=$(slicesOf "$work/grow" | awk '{if ($2 > m) m = $2; if (m > 10 && $2 < m / 2) done = 1} END {print done ? -1 : m + 0}')
  [ "$grown" -lt 0 ] && break
  if [ -z "$pausedCpu" ] && [ "$grown" -ge "$pauseAt" ]; then
    # Over the scene, away from the panel, then 'p' (no window manager: the keys go to the window under
    # the pointer).
    xdotool mousemove 700 450 key p
    sleep 1
    pausedFrom=$(slicesOf "$work/grow" | tail -n1 | cut -d' ' -f2)
    pausedCpu=$(cpuPerSecond "$running" 8)
    pausedTo=$(slicesOf "$work/grow" | tail -n1 | cut -d' ' -f2)
    xdotool key p
    limit=$((limit + 9))
  fi
  if [ $SECONDS -gt $((limit - full / 4)) ] && [ "$grown" -le 1 ]; then
    echo "the mesh does not grow: is the noise reaching the program?" >&2
    exit 1
  fi
done
stop
for size in 1000 3000; do
  # Up to the size, not past it: at 3,000 the growth was paused.
  [ "$size" -lt "$full" ] && printf '  %6s slices: %s  goal 60\n' "$size" "$(fpsOf "$work/grow" $((size - 100)) $((size - 1)))"
done
if [ "$grown" -lt 0 ]; then
  printf '  %6s slices: %s  goal 60 (the full mesh)\n' "$full" "$(fpsOf "$work/grow" $((full - 100)) "$full")"
  reached=$full
else
  printf '  %6s slices: %s  goal 60 (the largest mesh reached in the time allowed; full is %s)\n' \
    "$grown" "$(fpsOf "$work/grow" $((grown - 100)) "$grown")" "$full"
  reached=$grown
fi
# Every size: the slowest stretch of 250 slices (the paused frames are paced at 60 fps like the others).
slicesOf "$work/grow" | awk -v step=250 -v reached="$reached" -v empty="${emptyFps%% fps*}" '
  $2 > 0 && $2 <= reached { b = int(($2 - 1) / step); if (n[b]++) t[b] += ($1 - last) / 1e9; last = $1 }
  END { worst = 1e9; for (b in n) if (n[b] > 20) { f = (n[b] - 1) / t[b]; if (f < worst) { worst = f; wb = b } }
        printf "  every size up to %d slices: slowest 250-slice stretch %.1f fps (slices %d-%d; the empty scene %.1f)  goal 60: %s\n",
               reached, worst, wb * step + 1, (wb + 1) * step, empty, (worst >= 57 ? "met (within 5%)" : "NOT MET") }'
# Growth time: from the second slice to the 3,000th against as many frames at 60 fps.
slicesOf "$work/grow" | awk -v to="$pauseAt" '
  $2 >= 2 && !t0 { t0 = $1; s0 = $2 } $2 >= to && !t1 { t1 = $1; s1 = $2 }
  END { if (!t1) { print "  growth to " to " slices: not reached"; exit }
        secs = (t1 - t0) / 1e9; ideal = (s1 - s0) / 60
        printf "  growing %d slices took %.1f s; %d frames at 60 fps take %.1f s: %.2fx  goal <= 1.15x: %s\n",
               s1 - s0, secs, s1 - s0, ideal, secs / ideal, (secs / ideal <= 1.15 ? "met" : "NOT MET") }'
echo "CPU-seconds per second of the whole process"
printf '  empty scene (paused):       %s\n' "$emptyCpu"
if [ -n "$pausedCpu" ]; then
  awk -v p="$pausedCpu" -v e="$emptyCpu" -v a="$pausedFrom" -v b="$pausedTo" -v at="$pauseAt" 'BEGIN {
    printf "  paused at %d slices (%d to %d while measured): %.3f = %.2fx the empty scene  goal <= 1.5x: %s\n",
           at, a, b, p, p / e, (p / e <= 1.5 ? "met" : "NOT MET") }'
else
  echo "  paused at $pauseAt slices: not reached (full is $full)"
fi
