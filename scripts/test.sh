#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the whole test suite:
#   1. unit tests built with AddressSanitizer + UndefinedBehaviorSanitizer
#   2. the code the audio thread touches, built with ThreadSanitizer
#   3. the fuzz targets for a bounded time (clang + libFuzzer)
#   4. the normal build (warnings as errors) with every test, under Xvfb and PulseAudio where needed.
# The last lines are CTest's summary of step 4.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

echo "=== unit tests with ASan/UBSan"
cmake -S . -B build-asan -DVELLOMAR_SANITIZE=address,undefined -DVELLOMAR_WERROR=ON -DVELLOMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target tests_unit
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest -L unit -j"$jobs" --output-on-failure)

echo "=== audio-thread code with TSan"
cmake -S . -B build-tsan -DVELLOMAR_SANITIZE=thread -DVELLOMAR_WERROR=ON -DVELLOMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target tests_tsan
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest -L tsan -j"$jobs" --output-on-failure)

echo "=== fuzzing"
bash scripts/fuzz.sh

echo "=== full build and all tests"
cmake -S . -B build -DVELLOMAR_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
cd build
ctest -j"$jobs" --output-on-failure
