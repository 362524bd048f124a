#!/usr/bin/env bash
# Prints the X11 window class (the second string of WM_CLASS) of the first
# window PROGRAM shows, then ends the program. Docks and task bars match that
# class to a menu entry's StartupWMClass. Runs under an X server (xvfb-run).
# Usage: window-class.sh PROGRAM
set -euo pipefail
program=$1
QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

# A busy machine may take a while to show the first window: wait up to 60 s.
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { echo "window-class: $program ended before showing a window" >&2; exit 1; }
    for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        class=$(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
        if [ -n "$class" ]; then
            echo "$class"
            exit 0
        fi
    done
    sleep 0.2
done
echo "window-class: $program showed no window" >&2
exit 1
