#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite:
#   1. unit tests built with AddressSanitizer + UndefinedBehaviorSanitizer
#   2. the code the audio thread touches, built with ThreadSanitizer
#   3. the fuzz targets for a bounded time (clang + libFuzzer)
#   4. the normal build (warnings as errors) with every test, under Xvfb and PulseAudio where needed.
# The last lines are CTest's summary of step 4.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh

bash scripts/install-deps.sh

echo "=== unit tests with ASan/UBSan"
build_preset asan-ubsan tests_unit
test_preset asan-ubsan

echo "=== audio-thread code with TSan"
build_preset tsan tests_tsan
test_preset tsan

echo "=== fuzzing"
bash scripts/fuzz.sh

echo "=== full build and all tests"
build_preset default
test_preset default
