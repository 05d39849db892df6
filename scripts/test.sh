#!/usr/bin/env bash
# Sets up, builds and runs every test: the sanitizer build (AddressSanitizer + UBSan) runs the
# whole suite, the ThreadSanitizer build runs the tests labelled "threads".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
cd "$REPO_ROOT"
bash scripts/setup.sh

status=0
cmake --preset test >/dev/null
cmake --build --preset test -j "$JOBS"
ctest --preset test -j "$JOBS" || status=1

cmake --preset tsan >/dev/null
# Only the threaded tests run under ThreadSanitizer: build just those.
mapfile -t tsan_targets < <(ninja -C build/tsan -t targets all | sed -n 's/^\(test_[A-Za-z0-9_]*_threads\): .*/\1/p' | sort -u)
cmake --build --preset tsan -j "$JOBS" --target "${tsan_targets[@]}"
ctest --preset tsan -j "$JOBS" || status=1

if [ -n "${QF_FUZZ_SECONDS:-}" ] || [ -n "${CI:-}" ]; then
    bash scripts/fuzz.sh "${QF_FUZZ_SECONDS:-30}" || status=1
fi
exit $status
