#!/usr/bin/env bash
# Sets up, builds and runs every test: scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build"
ctest --output-on-failure -j"$(nproc)"
