#!/usr/bin/env bash
# A sealed block written by tarnwort-cli opens with other implementations of Argon2id and
# XChaCha20-Poly1305 (open_sealed.py) to the same cipher bytes as --raw gives.
set -euo pipefail
cli=$1 python=$2 opener=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'Wiesen\n' >"$dir/key"
printf 'Grüße aus Köln\nZweite Zeile\n' >"$dir/plain"
"$cli" encrypt --key-file "$dir/key" --in "$dir/plain" --out "$dir/block"
"$cli" encrypt --raw --key-file "$dir/key" --in "$dir/plain" --out "$dir/raw"
"$python" "$opener" "$dir/key" <"$dir/block" >"$dir/opened"
cmp "$dir/raw" "$dir/opened"
