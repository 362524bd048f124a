#!/usr/bin/env bash
# Builds the libFuzzer target of the scenario reader (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) and fuzzes it for FUZZ_SECONDS (default 60),
# starting from real scenario files. Fails when the fuzzer finds a crash, a
# leak, undefined behaviour or a write-read mismatch; the input that did it is
# left in build/fuzz/findings/ to become a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target scenario-fuzz

work=build/fuzz/fuzz-run
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work/corpus" "$findings"
cp data/solsys.xgs tests/files/corpus/* "$work/corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# -rss_limit_mb: a scenario is at most 64 MiB and its tree some ten times that.
if ! build/fuzz/files/fuzz/scenario-fuzz "$work/corpus" \
        -dict=files/fuzz/scenario.dict \
        -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 2>"$work/log"; then
    tail -n 60 "$work/log"
    echo "fuzz: the scenario reader failed; the input is in $findings/"
    exit 1
fi
tail -n 12 "$work/log"
echo "fuzz: no findings in ${seconds} s"
