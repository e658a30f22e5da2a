#!/usr/bin/env bash
# tarnwort-cli on German text (umlauts, €, „…“, LF and CR LF lines) beside its peers, in one run,
# every command pinned to the same core and reading and writing files alike:
#   age -a with an X25519 identity (installed from Debian when missing),
#   openssl enc -aes-256-ctr -a (key and IV given, no key derivation),
#   base64 -w64 < in > out: reading, Base64 and writing the same bytes, the floor of the block,
#   cat < in > out: the copy of the same bytes, the floor of any program that reads and writes.
# Each figure is the median of the rounds' wall times (at least 7), each ratio (the age and cat
# lines too) a median of the rounds' own ratios with its spread (lowest to highest); the rounds take the commands in turn,
# so that a slow moment of the machine falls on all of them alike. Every output is emptied
# before its command is timed. TW_BENCH_CORE chooses the core (default: the last one).
# Usage: cli-speed.sh PATH/TO/tarnwort-cli [MiB ...]   (default: 100 500)
set -euo pipefail
cli=$(realpath "$1")
shift
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100 500)
if ! command -v age >/dev/null || ! command -v age-keygen >/dev/null; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends age
fi
# In memory where there is room (the input and eight outputs), so that the figures are those
# of the programs and not of the disk's write-back, which throttles every one of them alike.
largest=$(printf '%s\n' "${sizes[@]}" | sort -n | tail -1)
shm_free=$(df -Pm /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
if [[ -n "$shm_free" && "$shm_free" -gt $((12 * largest)) ]]; then
  work=$(mktemp -d -p /dev/shm)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
printf 'Kiefernzapfen42\n' >"$work/key"
age-keygen -o "$work/identity" 2>/dev/null
recipient=$(age-keygen -y "$work/identity")
aes_key=$(printf '%064x' 7)
aes_iv=$(printf '%032x' 11)
# The last core, away from where the system's own work tends to run, unless one is chosen.
core=${TW_BENCH_CORE:-$(($(nproc) - 1))}
pin=(taskset -c "$core")
command -v taskset >/dev/null || pin=()

rounds=${TW_BENCH_ROUNDS:-7}
[[ $rounds -ge 7 ]] || rounds=7
# run NAME OUT COMMAND...: one timed run, appended to $work/NAME.times. The previous output is
# emptied first, outside the time: a file that is truncated inside it costs the first command.
run() {
  local name=$1 out=$2
  shift 2
  local start end
  : >"$out"
  start=$(date +%s.%N)
  "${pin[@]}" "$@" >>"$out"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >>"$work/$name.times"
}
median() {
  sort -g "$work/$1.times" | sed -n "$(((rounds + 1) / 2))p"
}
# ratio A B: the median and the spread of the rounds' ratios A/B, as "median low high".
ratio() {
  paste "$work/$1.times" "$work/$2.times" | awk '{ print $1 / $2 }' | sort -g |
    awk -v n="$rounds" '{ r[NR] = $1 } END { printf "%.3f %.3f %.3f", r[int((n + 1) / 2)], r[1], r[n] }'
}

for mib in "${sizes[@]}"; do
  python3 "$(dirname "$0")/german-text.py" "$work/plain" "$mib"
  rm -f "$work"/*.times
  for _ in $(seq "$rounds"); do
    run tw_enc "$work/tw" "$cli" encrypt --unsealed --key-file "$work/key" --in "$work/plain"
    run tw_dec "$work/tw.back" "$cli" decrypt --key-file "$work/key" --in "$work/tw"
    run age_enc "$work/age" age -a -r "$recipient" "$work/plain"
    run age_dec "$work/age.back" age -d -i "$work/identity" "$work/age"
    run ossl_enc "$work/ossl" openssl enc -aes-256-ctr -a -K "$aes_key" -iv "$aes_iv" -in "$work/plain"
    run ossl_dec "$work/ossl.back" openssl enc -d -aes-256-ctr -a -K "$aes_key" -iv "$aes_iv" -in "$work/ossl"
    run b64_enc "$work/b64" base64 -w64 "$work/plain"
    run b64_dec "$work/b64.back" base64 -d "$work/b64"
    run cat_enc "$work/cat" cat "$work/plain"
    run cat_dec "$work/cat.back" cat "$work/tw"
  done
  # Text mode gives CR LF back as LF; the others give the bytes back.
  sed 's/\r$//' "$work/plain" | cmp -s - "$work/tw.back" ||
    { echo "cli-speed: tarnwort-cli did not give the text back" >&2; exit 1; }
  for back in age.back ossl.back b64.back; do
    cmp -s "$work/plain" "$work/$back" || { echo "cli-speed: $back differs from the input" >&2; exit 1; }
  done
  read -r re lo_re hi_re <<<"$(ratio tw_enc ossl_enc)"
  read -r rd lo_rd hi_rd <<<"$(ratio tw_dec ossl_dec)"
  read -r be lo_be hi_be <<<"$(ratio tw_enc b64_enc)"
  read -r bd lo_bd hi_bd <<<"$(ratio tw_dec b64_dec)"
  read -r ra lo_ra hi_ra <<<"$(ratio tw_enc age_enc)"
  read -r rad lo_rad hi_rad <<<"$(ratio tw_dec age_dec)"
  read -r rc lo_rc hi_rc <<<"$(ratio tw_enc cat_enc)"
  read -r rcd lo_rcd hi_rcd <<<"$(ratio tw_dec cat_dec)"
  awk -v mib="$mib" -v core="$core" -v rounds="$rounds" \
      -v te="$(median tw_enc)" -v td="$(median tw_dec)" \
      -v ae="$(median age_enc)" -v ad="$(median age_dec)" \
      -v oe="$(median ossl_enc)" -v od="$(median ossl_dec)" \
      -v be="$(median b64_enc)" -v bd="$(median b64_dec)" \
      -v ce="$(median cat_enc)" -v cd="$(median cat_dec)" \
      -v r1="$re" -v l1="$lo_re" -v h1="$hi_re" -v r2="$rd" -v l2="$lo_rd" -v h2="$hi_rd" \
      -v r3="$be" -v l3="$lo_be" -v h3="$hi_be" -v r4="$bd" -v l4="$lo_bd" -v h4="$hi_bd" \
      -v r5="$ra" -v l5="$lo_ra" -v h5="$hi_ra" -v r6="$rad" -v l6="$lo_rad" -v h6="$hi_rad" \
      -v r7="$rc" -v l7="$lo_rc" -v h7="$hi_rc" -v r8="$rcd" -v l8="$lo_rcd" -v h8="$hi_rcd" \
      -v build="${TW_BENCH_BUILD:-}" 'BEGIN {
    printf "tarnwort-cli und seine Nachbarn, %d MiB deutscher Text, Median von %d, Kern %d%s:\n", mib, rounds, core, build == "" ? "" : ", " build
    printf "  %-38s %8s %8s\n", "", "verschl.", "entschl."
    printf "  %-38s %7.3fs %7.3fs\n", "tarnwort-cli (einfacher Block)", te, td
    printf "  %-38s %7.3fs %7.3fs\n", "age -a (X25519)", ae, ad
    printf "  %-38s %7.3fs %7.3fs\n", "openssl enc -aes-256-ctr -a", oe, od
    printf "  %-38s %7.3fs %7.3fs\n", "base64 -w64 / base64 -d", be, bd
    printf "  %-38s %7.3fs %7.3fs\n", "cat (nur kopiert: die Untergrenze)", ce, cd
    r[1] = r1; r[2] = r2; r[3] = r3; r[4] = r4
    l[1] = l1; l[2] = l2; l[3] = l3; l[4] = l4
    h[1] = h1; h[2] = h2; h[3] = h3; h[4] = h4
    t[1] = 0.65; t[2] = 0.6; t[3] = 0.75; t[4] = 0.5
    n[1] = "verschlüsseln ÷ openssl"; n[2] = "entschlüsseln ÷ openssl -d"
    n[3] = "verschlüsseln ÷ base64 -w64"; n[4] = "entschlüsseln ÷ base64 -d"
    for (i = 1; i <= 4; i++) {
      printf "  %-38s %6.2fx (%.2f bis %.2f; Ziel höchstens %.2fx: %s)\n", n[i], r[i], l[i], h[i],
             t[i], r[i] <= t[i] ? "erreicht" : "VERFEHLT"
    }
    printf "  %-38s %6.2fx (%.2f bis %.2f) / %.2fx (%.2f bis %.2f)\n", "÷ age -a (verschl. / entschl.)",
           r5, l5, h5, r6, l6, h6
    printf "  %-38s %6.2fx (%.2f bis %.2f) / %.2fx (%.2f bis %.2f)\n", "÷ cat (verschl. / entschl.)",
           r7, l7, h7, r8, l8, h8
  }'
done
