#!/usr/bin/env bash
# Starts one of the programs in a folder that holds the default scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
program="$1"
bin="build/release/$( [ "$program" = Kelvara ] && echo simulator || echo bench )/$program"
if [ ! -x "$bin" ]; then
    echo "$program is not built yet; everything else was built. Run 'make test' to run the tests."
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
    echo "No display found: $program needs a desktop session. Run 'make test' to build and test without one."
    exit 1
fi
cd data
exec "../$bin"
