#!/usr/bin/env bash
# Installs every Debian package that the build, the content generator and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libglew-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libsndfile1-dev libtinygltf-dev libstb-dev nlohmann-json3-dev libfmt-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  liblzma-dev libsodium-dev libcurl4-openssl-dev libssl-dev libdw-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick ffmpeg
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
