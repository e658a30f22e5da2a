#!/usr/bin/env bash
# tools/fetch-sodium-source takes its deb-src entries from the package sources apt is set up
# with, in both of apt's forms: the release's own suites, their addresses and keys as they
# stand; entries of other suites, disabled ones, source entries and comments left out.
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/sources.list" <<'LIST'
# a mirror of the machine's own
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://spiegel.example/debian bookworm main contrib
deb-src http://spiegel.example/debian bookworm main
deb http://drittanbieter.example/apt cloud-sdk-bookworm main
deb http://spiegel.example/debian-security bookworm-security main # with a comment
LIST
cat >"$work/debian.sources" <<'SOURCES'
Types: deb
# a snapshot
URIs: http://schnappschuss.example/archive/debian/20250520T000000Z
Suites: bookworm bookworm-updates trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://abgeschaltet.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: https://drittanbieter.example/node
Suites: nodistro
Components: main
SOURCES
expected='Types: deb-src
URIs: http://spiegel.example/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://spiegel.example/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: http://schnappschuss.example/archive/debian/20250520T000000Z
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
actual=$("$tool" --sources bookworm "$work/sources.list" "$work/debian.sources")
if [[ $actual != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$actual") || true
  echo "sodium-sources: the deb-src entries differ" >&2
  exit 1
fi
