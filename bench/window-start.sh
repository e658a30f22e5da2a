#!/usr/bin/env bash
# The window's start as a user waits for it: from the program's start to the first paint of its
# window, timed from outside (tarnwort_first_paint) on an X server of its own, beside a bare
# QPlainTextEdit of the window's size, and beside the window's controls alone as Qt builds them
# from the form (nothing of Tarnwort's: what Qt takes for this window). At least 21 rounds, the
# three programs in turn; each figure is the median, each ratio the median of the rounds'
# ratios with its spread (lowest to highest). Usage: window-start.sh BUILD-DIRECTORY [ROUNDS]
set -euo pipefail
build=$(realpath "$1")
rounds=${2:-21}
[[ $rounds -ge 21 ]] || rounds=21
# A black root: a window is black until it is painted.
xvfb-run -a -s "-screen 0 1280x1024x24 -br" bash -c '
  for _ in $(seq "$2"); do
    echo "$("$1/bench/tarnwort_first_paint" "$1/ui/tarnwort" 2>/dev/null)" \
         "$("$1/bench/tarnwort_first_paint" "$1/bench/tarnwort_bare_field" 2>/dev/null)" \
         "$("$1/bench/tarnwort_first_paint" "$1/bench/tarnwort_form_controls" 2>/dev/null)"
  done' bash "$build" "$rounds" | python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in sys.stdin if len(l.split()) == 6]
def spread(xs):
    return min(xs), max(xs)
med = lambda i: statistics.median(r[i] for r in rows)
def ratio(text, a, b, target=None):
    xs = [r[a] / r[b] for r in rows]
    lo, hi = spread(xs)
    goal = ""
    if target is not None:
        met = "erreicht" if statistics.median(xs) <= target else "VERFEHLT"
        goal = f"; Ziel höchstens {target:.2f}x: {met}"
    print(f"  {text:26s} {statistics.median(xs):.2f}x ({lo:.2f} bis {hi:.2f}{goal})")
print(f"Fenster bis zum ersten Bild, Median von {len(rows)} Runden:")
print(f"  tarnwort                   {med(0):6.1f} ms (CPU {med(1):5.1f} ms)")
print(f"  leeres Textfeld            {med(2):6.1f} ms (CPU {med(3):5.1f} ms)")
print(f"  nur die Steuerelemente     {med(4):6.1f} ms (CPU {med(5):5.1f} ms)")
ratio("tarnwort ÷ Textfeld", 0, 2, 1.2)
ratio("Steuerelemente ÷ Textfeld", 4, 2)
ratio("tarnwort ÷ Steuerelemente", 0, 4, 1.05)
ratio("CPU-Zeit ÷ Textfeld", 1, 3)
print("  (CPU-Zeit gelesen, als das Bild gesehen wurde: mit dem, was danach schon lief)")
'
