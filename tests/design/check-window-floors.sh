#!/bin/sh
# The windows stand on the model: none of them includes the driver's headers
# (but the published copy of the bodies the model hands out) or names the
# driver, and the model's header includes no window's header.
# Usage: check-window-floors.sh REPOSITORY-ROOT
set -eu
cd "$1"
failures=0
for file in simulator/*Window*.h simulator/*Window*.cpp simulator/PaintBox.h simulator/PaintBox.cpp; do
    code=$(sed 's://.*$::' "$file")
    if printf '%s\n' "$code" | grep '#include "driver/' | grep -qv '#include "driver/PublishedBodies.h"'; then
        echo "$file includes the driver: a window reaches it only through the model"
        failures=$((failures + 1))
    fi
    if printf '%s\n' "$code" | grep -Eq '\bTGSystemThread\b|\bDriver\(\)'; then
        echo "$file names the driver: a window reaches it only through the model"
        failures=$((failures + 1))
    fi
done
if grep -Eq '#include "simulator/([A-Za-z]*Window|SessionAutosave|PaintBox)\.h"' simulator/Simulation.h; then
    echo "simulator/Simulation.h includes a window's header"
    failures=$((failures + 1))
fi
if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the windows reach the driver only through the model"
