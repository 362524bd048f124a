#!/usr/bin/env bash
# Builds and runs every test: the release build (all tests, windows offscreen),
# AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer builds of
# the engine, file and driver tests, and a short fuzzing run of the file reader.
set -euo pipefail
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

for preset in release debug tsan; do
    echo "== $preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    echo "== $preset: test"
    ctest --preset "$preset" -j2
done

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz"
    bash scripts/fuzz.sh
fi
echo "== all tests passed"
