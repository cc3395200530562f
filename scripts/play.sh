#!/usr/bin/env bash
# Sets up, builds and starts the game with its sample data: scripts/play.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
game="$root/build/game"
builder="$root/build/tools/sample_content/qzv_sample_content"
if [ ! -x "$builder" ]; then
  echo "play.sh: the sample data builder $builder was not built; the game would start without its Data folder" >&2
  exit 1
fi
mkdir -p "$game"
cp "$root/build/QZV" "$game/QZV"
if ! "$builder" "$game"; then
  echo "play.sh: the sample data builder failed; the game is not started" >&2
  exit 1
fi
exec "$game/QZV"
