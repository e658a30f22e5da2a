#!/usr/bin/env bash
# The text's and the text block's ways, and the choice among them, on processors that this
# machine is not: under qemu-x86_64 with a CPU model of each class (Haswell: AVX2 without
# AVX-512; Nehalem: SSSE3 without AVX2), each test binary runs the ways that class has against
# the portable ones, and takes the way the chooser gives it there. Skipped without qemu.
# Usage: other-processors-test.sh BINARY...
set -euo pipefail
command -v qemu-x86_64 >/dev/null || { echo "other-processors: no qemu-x86_64"; exit 77; }
for cpu in Haswell Nehalem; do
  for binary in "$@"; do
    out=$(qemu-x86_64 -cpu "$cpu" "$binary" 2>&1) ||
      { echo "$out" | tail -n 30; echo "other-processors: $(basename "$binary") fails on $cpu"; exit 1; }
    echo "other-processors: $(basename "$binary") on $cpu: $(grep -E '^\[  PASSED  \]' <<<"$out")"
  done
done
