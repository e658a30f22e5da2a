#!/usr/bin/env bash
# Time and peak memory of tarnwort-cli on big texts (UTF-8 text mode, simple text blocks), from a
# file and from a pipe, measured with /usr/bin/time -v, on the German text that cli-speed.sh
# uses. Usage: cli-memory.sh PATH/TO/tarnwort-cli [MiB ...]
set -euo pipefail
cli=$(realpath "$1")
shift
sizes=("${@:-10 64}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Kiefernzapfen42\n' >"$work/key"

for mib in ${sizes[*]}; do
  python3 "$(dirname "$0")/german-text.py" "$work/plain" "$mib"
  "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/plain" --out "$work/block"
  # Each command's peak beside its own input: the plain text, or the block. The rotation needs
  # the whole text, so 1x is the floor; the target is at most 1.5x, from a pipe as from a file.
  for step in encrypt decrypt; do
    input=$work/plain
    args=(encrypt --unsealed)
    [[ $step == decrypt ]] && input=$work/block && args=(decrypt)
    size=$(stat -c %s "$input")
    for from in file pipe; do
      if [[ $from == file ]]; then
        /usr/bin/time -v "$cli" "${args[@]}" --key-file "$work/key" --in "$input" --out "$work/out" \
          2>"$work/time"
      else
        /usr/bin/time -v sh -c 'from=$1; shift; cat "$from" | "$@"' sh "$input" "$cli" \
          "${args[@]}" --key-file "$work/key" --out "$work/out" 2>"$work/time"
      fi
      rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
      elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time")
      awk -v mib="$mib" -v step="$step" -v from="$from" -v wall="$elapsed" -v rss="$rss" \
          -v size="$size" \
        'BEGIN { r = rss * 1024 / size
                 printf "%3d MiB %-8s %-4s wall %s  peak RSS %d KiB (%.2f x its input; target at most 1.5 x: %s)\n",
                 mib, step, from, wall, rss, r, r <= 1.5 ? "met" : "MISSED" }'
    done
  done
  sed 's/\r$//' "$work/plain" | cmp -s - "$work/out" || { echo "round trip differs" >&2; exit 1; }
done
