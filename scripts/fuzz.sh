#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them all at once, each for the one time budget
# (seconds, default 30): adding a target adds no minutes. Prints per target
# "fuzz: <target>: N executions, N crashes"; fails when a target crashed or did not run.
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
# The build preset builds the fuzz targets and the libraries they link, nothing else.
cmake --build --preset fuzz -j "$JOBS"
targets=()
for t in build/fuzz/fuzz/fuzz_*; do
    [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets yet"
    exit 0
fi
pids=()
for t in "${targets[@]}"; do
    name="$(basename "$t")"
    corpus="build/fuzz/corpus/$name"
    artifacts="build/fuzz/artifacts/$name"
    mkdir -p "$corpus" "$artifacts"
    rm -f "$artifacts"/*
    "$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
        >"build/fuzz/$name.log" 2>&1 &
    pids+=($!)
done
echo "fuzz: ${#targets[@]} targets for ${seconds}s"
status=0
for i in "${!targets[@]}"; do
    name="$(basename "${targets[$i]}")"
    log="build/fuzz/$name.log"
    rc=0
    wait "${pids[$i]}" || rc=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -1)
    # A slow unit is only a note (a busy machine makes any input slow); crashes, leaks, time-outs
    # and out-of-memory inputs fail the run.
    crashes=0
    for a in build/fuzz/artifacts/"$name"/*; do
        case "$(basename "$a")" in slow-unit-*) ;; *) crashes=$((crashes + 1)) ;; esac
    done
    if [ "$rc" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
    if [ "$crashes" -ne 0 ] || [ -z "$executions" ]; then
        cat "$log"
        status=1
    fi
    echo "fuzz: $name: ${executions:-0} executions, $crashes crashes"
done
exit $status
