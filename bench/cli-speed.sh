#!/usr/bin/env bash
# tarnwort-cli on 100 MiB of German text (text mode) beside age -a with an X25519 identity on
# the same input, in the same run; age comes from Debian and is installed when missing. The
# target: the simple block within 1.0x of age; the sealed block adds only its key derivation
# and one pass of the AEAD. Usage: cli-speed.sh PATH/TO/tarnwort-cli [MiB]
set -euo pipefail
cli=$1
mib=${2:-100}
if ! command -v age >/dev/null || ! command -v age-keygen >/dev/null; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends age
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Sonnenblumenfeld7\n' >"$work/key"
age-keygen -o "$work/identity" 2>/dev/null
recipient=$(age-keygen -y "$work/identity")
python3 - "$work/plain" "$mib" <<'PY'
import sys
line = "Grüße aus Köln, Ärger über Öl – ein ganz gewöhnlicher Brief, Zeile %d\n"
with open(sys.argv[1], "w", encoding="utf-8") as f:
    size, i, target = 0, 0, int(sys.argv[2]) << 20
    while size < target:
        s = line % i
        f.write(s)
        size += len(s.encode("utf-8"))
        i += 1
PY

# The median of three wall times of a command writing to standard output (into the file
# $out, for both tools alike; --out adds an fsync for its atomic replacement), in seconds.
median() {
  local times=()
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >"$out"
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 2p
}

out=$work/age age_enc=$(median age -a -r "$recipient" "$work/plain")
out=$work/age.back age_dec=$(median age -d -i "$work/identity" "$work/age")
out=$work/simple simple_enc=$(median "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/plain")
out=$work/back simple_dec=$(median "$cli" decrypt --key-file "$work/key" --in "$work/simple")
out=$work/sealed sealed_enc=$(median "$cli" encrypt --key-file "$work/key" --in "$work/plain")
out=$work/back sealed_dec=$(median "$cli" decrypt --key-file "$work/key" --in "$work/sealed")
cmp -s "$work/plain" "$work/back" || { echo "round trip differs" >&2; exit 1; }
awk -v mib="$mib" -v ae="$age_enc" -v ad="$age_dec" -v se="$simple_enc" -v sd="$simple_dec" \
    -v we="$sealed_enc" -v wd="$sealed_dec" 'BEGIN {
  printf "tarnwort-cli gegen age -a (X25519), %d MiB deutscher Text, Median von 3:\n", mib
  printf "  verschlüsseln: einfacher Block %.2f s, versiegelt %.2f s, age %.2f s: %.2fx (Ziel höchstens 1,0x: %s)\n",
         se, we, ae, se / ae, se <= ae ? "erreicht" : "VERFEHLT"
  printf "  entschlüsseln: einfacher Block %.2f s, versiegelt %.2f s, age %.2f s: %.2fx (Ziel höchstens 1,0x: %s)\n",
         sd, wd, ad, sd / ad, sd <= ad ? "erreicht" : "VERFEHLT"
}'
