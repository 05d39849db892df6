#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 30).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
seconds="${1:-30}"
shopt -s nullglob
sources=(fuzz/*_fuzz.cpp)
if [ ${#sources[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets yet"
    exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
targets=(build/fuzz/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets yet"
    exit 0
fi
for t in "${targets[@]}"; do
    [ -x "$t" ] || continue
    name="$(basename "$t")"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    if [ -x "build/fuzz/fuzz/seed_${name#fuzz_}" ]; then "build/fuzz/fuzz/seed_${name#fuzz_}" "$corpus"; fi
    echo "fuzz: $name for ${seconds}s"
    log="build/fuzz/$name.log"
    if "$t" -max_total_time="$seconds" -print_final_stats=0 "$corpus" >"$log" 2>&1; then
        grep -E '^(Done|#[0-9]+.*DONE)' "$log" | tail -1
    else
        cat "$log"
        echo "fuzz: $name failed"
        exit 1
    fi
done
