#!/usr/bin/env bash
# Sets up, builds and runs every test: scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$root/build"
# A failed test runs once more. The tests that play the game in a window wait on real
# frames, which a machine busy with the other tests starves: they run after the others, two
# at a time.
ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)" -E '^Windowed'
ctest --output-on-failure --repeat until-pass:2 -j2 -R '^Windowed'
