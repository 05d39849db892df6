#!/usr/bin/env bash
# Sets up, builds (release) and runs the engine's main program. Extra arguments go to the program.
# The content generator writes the game's data file into the bundle from the game's own lists when
# the bundle has none or the generator is newer than it. Without a display and without arguments the run stops after 600 frames (10 s at 60).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
bundle=build/release/VC_Runner/bundle
if [ ! -f "$bundle/games/game.ios" ] || [ build/release/tools/qf_content -nt "$bundle/games/game.ios" ]; then
    build/release/tools/qf_content "$bundle/games/game.ios"
fi
args=("$@")
if [ ${#args[@]} -eq 0 ] && [ -z "${DISPLAY:-}" ]; then
    args=(--frames 600)
fi
exec build/release/VC_Runner/quillfire "${args[@]}"
