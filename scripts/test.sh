#!/usr/bin/env bash
# Sets up, builds and runs every test: scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build"
# Every test at once on every core, each run once: the tests that play the game in a window
# wait on the game's own state report, each on its own display and ports.
ctest --output-on-failure -j"$(nproc)"
