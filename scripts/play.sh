#!/usr/bin/env bash
# Sets everything up and starts the demo edition on the generated demo content.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build
exec ./build/thevexa-demo --assets build/data/TheVexa/assets "$@"
