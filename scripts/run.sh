#!/usr/bin/env bash
# Sets up, builds (release) and runs the engine's main program; the release build writes the
# sample game into the default bundle. Without arguments the program plays it headless on the test
# clock for 600 frames (10 s of game time at 60), printing a line per room start and the summary;
# arguments replace these defaults and go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" >/dev/null
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
    args=(--headless --test-clock --frames 600)
fi
exec build/release/VC_Runner/quillfire "${args[@]}"
