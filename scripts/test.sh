#!/usr/bin/env bash
# Builds Morvane and runs every test suite: scripts/test.sh [preset]   (default: "default"; also "asan")
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
