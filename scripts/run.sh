#!/usr/bin/env bash
# Sets up, builds (release) and runs the engine's main program; the release build writes the
# game's bundle (its data file and files) into the default bundle. Without arguments the program
# plays the game: with a display in a window on the real clock until the window is closed, without
# one headless on the test clock for 600 frames (10 s of game time at 60), printing the summary;
# both play on a phone (--device iPhone10,3); arguments replace these defaults and go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" >/dev/null
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
    args=(--device iPhone10,3)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        args+=(--headless --test-clock --frames 600)
    fi
fi
exec build/release/VC_Runner/quillfire "${args[@]}"
