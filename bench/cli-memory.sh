#!/usr/bin/env bash
# Time and peak memory of tarnwort-cli on big texts (UTF-8 text mode, simple text blocks), measured
# with /usr/bin/time -v. Usage: cli-memory.sh PATH/TO/tarnwort-cli [MiB ...]
set -euo pipefail
cli=$1
shift
sizes=("${@:-10 64}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Kiefernzapfen42\n' >"$work/key"

for mib in ${sizes[*]}; do
  # Lines of German text with umlauts, about mib MiB of UTF-8.
  python3 - "$work/plain" "$mib" <<'PY'
import sys
line = "Grüße aus Köln, Ärger über Öl – %d\n"
with open(sys.argv[1], "w", encoding="utf-8") as f:
    size, i = 0, 0
    target = int(sys.argv[2]) << 20
    while size < target:
        s = line % i
        f.write(s)
        size += len(s.encode("utf-8"))
        i += 1
PY
  # Each command's peak beside its own input: the plain text, or the block. The rotation needs
  # the whole text, so 1x is the floor; the target is at most 1.5x.
  for step in "encrypt --unsealed --in $work/plain --out $work/block" "decrypt --in $work/block --out $work/back"; do
    # shellcheck disable=SC2086
    /usr/bin/time -v "$cli" $step --key-file "$work/key" 2>"$work/time"
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
    elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time")
    input=$work/plain
    [[ $step == decrypt* ]] && input=$work/block
    size=$(stat -c %s "$input")
    awk -v mib="$mib" -v step="${step%% *}" -v wall="$elapsed" -v rss="$rss" -v size="$size" \
      'BEGIN { r = rss * 1024 / size
               printf "%3d MiB %-8s wall %s  peak RSS %d KiB (%.2f x its input; target at most 1.5 x: %s)\n",
               mib, step, wall, rss, r, r <= 1.5 ? "met" : "MISSED" }'

  done
  cmp -s "$work/plain" "$work/back" || { echo "round trip differs" >&2; exit 1; }
done
