#!/usr/bin/env bash
# Sets up, builds (release) and runs the engine's main program; the release build writes the
# game's bundle (its data file and files) into the default bundle. Without arguments the program
# plays the game on a phone (--device iPhone10,3): with a display in a window on the real clock
# until the window is closed; without one it plays the bundle's attract play (the title, the menu
# and one short classic round, from the input recording and the switches the bundle holds) in a
# save folder of its own, headless on the test clock, and prints the summary line and beside it
# the path of the contact sheet it wrote (build/release/attract/contact_sheet.png, one frame a
# second). Arguments replace these defaults and go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" >/dev/null
program=build/release/VC_Runner/quillfire
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec "$program" --device iPhone10,3
    fi
    games="$REPO_ROOT/build/release/VC_Runner/bundle/games"
    attract="$REPO_ROOT/build/release/attract"
    # The attract play starts from the returning player's save it was made for, in a folder of its
    # own: the player's own save is left as it is.
    rm -rf "$attract/save"
    mkdir -p "$attract/save"
    cp "$games/attract/save.dat" "$attract/save/save.dat"
    mapfile -t args < "$games/attract/switches.txt"
    args+=(--save "$attract/save" -playback "$games/attract/input.raw" --contact-sheet "$attract/contact_sheet.png")
fi
exec "$program" "${args[@]}"
