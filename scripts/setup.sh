#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quiet and idempotent.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libepoxy-dev
  libfreetype-dev libfontconfig-dev fonts-wqy-zenhei libstb-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libavformat-dev libavcodec-dev libswscale-dev
  libswresample-dev qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  libsqlite3-dev libsodium-dev clang libclang-rt-14-dev xvfb xdotool x11-apps x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
