#!/usr/bin/env bash
# The window's start as a user waits for it: from the program's start to the first paint of its
# window, timed from outside (tarnwort_first_paint) on an X server of its own, beside a bare
# QPlainTextEdit of the window's size. At least 21 rounds, the two programs in turn; each figure
# is the median, each ratio the median of the rounds' ratios with its spread (first to third
# quartile). Usage: window-start.sh BUILD-DIRECTORY [ROUNDS]
set -euo pipefail
build=$(realpath "$1")
rounds=${2:-21}
[[ $rounds -ge 21 ]] || rounds=21
# A black root: a window is black until it is painted.
xvfb-run -a -s "-screen 0 1280x1024x24 -br" bash -c '
  for _ in $(seq "$2"); do
    echo "$("$1/bench/tarnwort_first_paint" "$1/ui/tarnwort" 2>/dev/null)" \
         "$("$1/bench/tarnwort_first_paint" "$1/bench/tarnwort_bare_field" 2>/dev/null)"
  done' bash "$build" "$rounds" | python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in sys.stdin if len(l.split()) == 4]
def spread(xs):
    xs = sorted(xs)
    return xs[len(xs) // 4], xs[3 * len(xs) // 4]
med = lambda i: statistics.median(r[i] for r in rows)
wall = [r[0] / r[2] for r in rows]
cpu = [r[1] / r[3] for r in rows]
print(f"Fenster bis zum ersten Bild, Median von {len(rows)} Runden:")
print(f"  tarnwort          {med(0):6.1f} ms (CPU {med(1):5.1f} ms)")
print(f"  leeres Textfeld   {med(2):6.1f} ms (CPU {med(3):5.1f} ms)")
met = "erreicht" if statistics.median(wall) <= 1.2 else "VERFEHLT"
lo, hi = spread(wall)
print(f"  tarnwort ÷ Textfeld  {statistics.median(wall):.2f}x ({lo:.2f} bis {hi:.2f}; "
      f"Ziel höchstens 1.20x: {met})")
lo, hi = spread(cpu)
print(f"  CPU-Zeit ÷ Textfeld  {statistics.median(cpu):.2f}x ({lo:.2f} bis {hi:.2f}; gelesen, als das "
      "Bild gesehen wurde: mit dem, was danach schon lief)")
'
