#!/usr/bin/env bash
# Sets up, builds and starts the game: scripts/play.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
game="$root/build/game"
mkdir -p "$game"
cp "$root/build/QZV" "$game/QZV"
if [ -x "$root/build/tools/sample_content/qzv_sample_content" ]; then
  "$root/build/tools/sample_content/qzv_sample_content" "$game"
fi
exec "$game/QZV"
