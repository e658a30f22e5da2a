#!/usr/bin/env bash
# make run without a screen stops with a German message that says how to start the window
# without one, before it builds or starts anything.
# Usage: make-run-without-display.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
out=$(env -u DISPLAY -u WAYLAND_DISPLAY make -s -C "$1" run BUILD="$2" 2>&1) && status=0 || status=$?
[[ $status -ne 0 ]] || { echo "make run went on without a screen"; exit 1; }
grep -q "Kein Bildschirm" <<<"$out" || { echo "no German message: $out"; exit 1; }
grep -q "xvfb-run make run" <<<"$out" || { echo "no way to start it: $out"; exit 1; }
! grep -q "could not connect to display" <<<"$out" || { echo "the window was started: $out"; exit 1; }
