#!/usr/bin/env bash
# tarnwort-cli on texts that once took time growing with their square, beside a normal text of
# the same size (1 MiB each). Usage: cli-pathological.sh PATH/TO/tarnwort-cli
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Kiefernzapfen42\n' >"$work/key"
python3 - "$work" <<'PY'
import sys
d, size = sys.argv[1], 1 << 20
line = "Grüße aus Köln, Ärger über Öl, ein ganz normaler Brief.\n"
open(d + "/normal", "w", encoding="utf-8").write((line * (size // len(line) + 1))[:size])
open(d + "/markers", "w").write(("-----BEGIN TARNWORT----- " * (size // 25 + 1))[:size])
open(d + "/cr", "wb").write(b"\r" * size)
open(d + "/half", "w", encoding="utf-8").write((line * (size // len(line) + 1))[:size // 2])
# Characters that the vector lanes leave to the character reader, every few characters.
left = "Grüße ‰ Œuvre ‹a› † Köln "
open(d + "/left", "w", encoding="utf-8").write((left * (size // len(left) + 1))[:size])
PY
"$cli" encrypt --unsealed --key-file "$work/key" --in "$work/normal" --out "$work/normal.block"
"$cli" encrypt --unsealed --key-file "$work/key" --in "$work/half" --out "$work/half.block"
# The same block as one line, and half the text's block quoted in lines of four characters (as
# large as the normal block): read where the file stands, a block is decoded again from the
# start of each stretch that the cipher asks for.
python3 - "$work" <<'PY'
import sys
d = sys.argv[1]
lines = open(d + "/normal.block").read().split("\n")
body = "".join(l for l in lines if not l.startswith("-----"))
begin, end = "-----BEGIN TARNWORT-----\n", "-----END TARNWORT-----\n"
open(d + "/one-line.block", "w").write(begin + body + "\n" + end)
lines = open(d + "/half.block").read().split("\n")
body = "".join(l for l in lines if not l.startswith("-----"))
quads = "".join("> " + body[i:i + 4] + "\r\n" for i in range(0, len(body), 4))
open(d + "/quads.block", "w").write(begin + quads + end)
PY

seconds() {  # the wall time of a run, whatever its exit status
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
row() {
  awk -v name="$1" -v a="$2" -v b="$3" 'BEGIN {
    printf "%-44s %7.1f ms gegen %7.1f ms: %5.2fx (Ziel höchstens 3x: %s)\n", name, a * 1e3,
           b * 1e3, a / b, a <= 3 * b ? "erreicht" : "VERFEHLT" }'
}
echo "tarnwort-cli: feindliche Texte von 1 MiB gegen einen normalen Text derselben Größe"
row "eine Zeile aus BEGIN-Zeilen, entschlüsselt" \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/markers")" \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/normal.block")"
row "ein Block in einer Zeile, entschlüsselt" \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/one-line.block")" \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/normal.block")"
row "ein Block zitiert in Vierergruppen, entschl." \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/quads.block")" \
  "$(seconds "$cli" decrypt --key-file "$work/key" --in "$work/normal.block")"
row "lauter CR, verschlüsselt (Textmodus)" \
  "$(seconds "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/cr")" \
  "$(seconds "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/normal")"
row "viele Zeichen ohne Vektorweg, verschlüsselt" \
  "$(seconds "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/left")" \
  "$(seconds "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/normal")"
