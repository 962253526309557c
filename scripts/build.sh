#!/usr/bin/env bash
# Installs what is missing, configures and builds the game, the testbed and the content pack.
# Usage: scripts/build.sh [build folder] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${1:-build}
shift || true
cmake -S . -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build"
