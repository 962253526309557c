#!/usr/bin/env bash
# Installs what is missing, configures and builds: everything (the game, the testbed, the content
# pack and the tests), or only the targets named after "--".
# Usage: scripts/build.sh [build folder] [extra cmake arguments...] [-- targets...]
# VEXA_BUILD_JOBS bounds the compiler processes run at once (the build tool's default otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# ccache may reuse results compiled against the precompiled headers.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
build=${1:-build}
shift || true
cmake_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  cmake_args+=("$1")
  shift
done
[ $# -gt 0 ] && shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake -S . -B "$build" -G Ninja "${cmake_args[@]}" >/dev/null
jobs=()
[ -n "${VEXA_BUILD_JOBS:-}" ] && jobs=(-j "$VEXA_BUILD_JOBS")
cmake --build "$build" "${jobs[@]}" "${targets[@]}"
