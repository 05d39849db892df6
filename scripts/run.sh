#!/usr/bin/env bash
# Sets up, builds (release) and runs the engine's main program. Extra arguments go to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
exec build/release/VC_Runner/quillfire "$@"
