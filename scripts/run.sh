#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/presets.sh
bash scripts/install-deps.sh
build_preset release vellomar
exec build-release/app/vellomar
