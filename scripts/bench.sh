#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
for b in build/release/bench/bench_*; do
    [ -x "$b" ] && "$b" "$@"
done
