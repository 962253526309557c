#!/usr/bin/env bash
# Sets everything up and starts the demo edition on the generated demo content. Only the demo and
# its content pack are built; the test command builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build -- thevexa-demo content_pack
exec ./build/thevexa-demo --assets build/data/TheVexa/assets "$@"
