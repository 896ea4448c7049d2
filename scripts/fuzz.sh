#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, AddressSanitizer + UndefinedBehaviorSanitizer) in build-fuzz
# and runs each for a bounded time (FUZZ_SECONDS, default 60) from its committed seed corpus.
# Fails on any crash, leak, timeout or sanitizer report; the failing input is left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh
seconds=${FUZZ_SECONDS:-60}

# target name -> seed corpus folder (a dictionary fuzz/<name without "fuzz_">.dict is used when present)
declare -A corpora=([fuzz_settings]=tests/fuzz_corpus/settings)

for target in "${!corpora[@]}"; do
  build_preset fuzz "$target"
  work=build-fuzz/corpus/$target
  mkdir -p "$work" build-fuzz/artifacts
  echo "fuzz.sh: running $target for ${seconds}s"
  dict=fuzz/${target#fuzz_}.dict
  extra=()
  if [ -f "$dict" ]; then extra+=(-dict="$dict"); fi
  log=build-fuzz/$target.log
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz/$target" "$work" "${corpora[$target]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "${extra[@]}" >"$log" 2>&1 || status=$?
  tail -n 30 "$log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: $target failed (exit $status); full log $log, failing input in build-fuzz/artifacts/" >&2
    exit "$status"
  fi
done
echo "fuzz.sh: all fuzz targets passed"
