#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ (release build). Not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh
bash scripts/install-deps.sh
build_preset bench
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "=== $(basename "$b")"
  case "$(basename "$b")" in
    *_gl*) scripts/with-xvfb.sh "$b" ;;
    *) "$b" ;;
  esac
done
echo "=== the whole program (scripts/bench_program.sh)"
scripts/bench_program.sh build-bench
