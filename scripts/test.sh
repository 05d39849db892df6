#!/usr/bin/env bash
# Sets up, builds and runs every test: the sanitizer build (AddressSanitizer + UBSan) runs the
# whole suite, the ThreadSanitizer build runs the tests labelled "threads". GL tests (label "gl")
# run without a display on Mesa's software rasteriser, once as Mesa answers and once held to
# OpenGL ES 2.0 (the game's, label "gl_game", only held to ES 2.0); window tests (label "window")
# run under a virtual X display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh

status=0
passed=0
failed=0
failed_names=()
# Runs one ctest preset (further arguments go to ctest), echoing its output and adding its counts
# to the totals. RUN_PREFIX, when set, is the command the run goes through (env, xvfb-run).
RUN_PREFIX=()
run_ctest() {
    local log
    log="$(mktemp)"
    local preset="$1"
    shift
    # The status is ctest's, read in the same list as the pipeline (after "|| true" it would be
    # true's, and a failed test would leave the script passing).
    local rc=0
    "${RUN_PREFIX[@]}" ctest --preset "$preset" -j "$JOBS" "$@" 2>&1 | tee "$log" || rc=${PIPESTATUS[0]}
    local total fails
    total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -1)
    fails=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    # ctest's list of failures ("  12 - Suite.Name (Failed)"), kept for the end of the log.
    local name
    while IFS= read -r name; do
        failed_names+=("$preset${*:+ $*}: $name")
    done < <(sed -n '/The following tests FAILED:/,/^$/s/^[[:space:]]*[0-9][0-9]* - \(.*\)$/\1/p' "$log")
    rm -f "$log"
    total=${total:-0}
    fails=${fails:-0}
    # A failing ctest whose log gave no failure (the log could not be written, or ctest stopped
    # before its summary) still counts as one failure, named by its set.
    if [ "$rc" -ne 0 ] && [ "$fails" -eq 0 ]; then
        fails=1
        [ "$total" -ge 1 ] || total=1
        failed_names+=("$preset${*:+ $*}: ctest exited with $rc and no failure could be read from its log")
    fi
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    [ "$rc" -eq 0 ] && [ "$fails" -eq 0 ] || status=1
}

# Wall time of each stage, printed at the end so that growth shows in every log.
stage_times=()
stage_start=$SECONDS
suite_start=$SECONDS
end_stage() {
    stage_times+=("$1 $((SECONDS - stage_start)) s")
    stage_start=$SECONDS
}

cmake --preset test >/dev/null
cmake --build --preset test -j "$JOBS"
end_stage build
# llvmpipe draws on the calling thread (LP_NUM_THREADS=0): ctest already runs a test per core, and
# the rasteriser's own threads nearly doubled the processor time of a drawn frame.
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=0
run_ctest test -LE '^(gl|gl_game|window)$'
# GL: no display at all. The engine's GL tests run as Mesa answers (ES 3.2), then held to ES 2.0;
# the game's screens (label "gl_game") run once, held to ES 2.0, the API the phone build targets.
# Windows: a virtual display.
RUN_PREFIX=(env -u DISPLAY -u WAYLAND_DISPLAY)
run_ctest test -L '^gl$'
RUN_PREFIX=(env -u DISPLAY -u WAYLAND_DISPLAY MESA_GLES_VERSION_OVERRIDE=2.0)
run_ctest test -L '^gl(_game)?$'
RUN_PREFIX=(xvfb-run -a)
run_ctest test -L '^window$'
RUN_PREFIX=()
end_stage tests

cmake --preset tsan >/dev/null
# Only the threaded tests run under ThreadSanitizer: build just those.
mapfile -t tsan_targets < <(ninja -C build/tsan -t targets all | sed -n 's/^\(test_[A-Za-z0-9_]*_threads\): .*/\1/p' | sort -u)
cmake --build --preset tsan -j "$JOBS" --target "${tsan_targets[@]}"
run_ctest tsan
end_stage tsan

if [ -n "${QF_FUZZ_SECONDS:-}" ] || [ -n "${CI:-}" ]; then
    bash scripts/fuzz.sh "${QF_FUZZ_SECONDS:-30}" || status=1
    end_stage fuzz
fi
for t in "${stage_times[@]}"; do echo "time: $t"; done
echo "time: total $((SECONDS - suite_start)) s"
echo "tests: $passed passed, $failed failed"
for name in "${failed_names[@]}"; do echo "failed: $name"; done
exit $status
