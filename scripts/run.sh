#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELLOMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target vellomar
exec build-release/app/vellomar
