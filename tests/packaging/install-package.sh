#!/usr/bin/env bash
# Installs the package with apt-get, runs both programs' smallest path and removes it again,
# leaving no file behind. Changes the machine: it runs only as root and only where CI is set.
# Usage: install-package.sh BUILD_DIR
set -euo pipefail
if [[ $(id -u) -ne 0 || -z ${CI:-} ]]; then
  echo "install-package: runs only as root with CI set; skipped"
  exit 77
fi
build=$1
work=$(mktemp -d)
trap 'apt-get purge -y -qq tarnwort >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "install-package: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/tarnwort_*_*.deb)
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L tarnwort | while read -r f; do [[ -f $f ]] && echo "$f"; done)

printf 'Wiesen\n' >"$work/key"
printf 'Grüße aus Köln\n' | /usr/bin/tarnwort-cli encrypt --key-file "$work/key" >"$work/block"
back=$(/usr/bin/tarnwort-cli decrypt --key-file "$work/key" --in "$work/block")
[[ $back == "Grüße aus Köln" ]] || fail "round trip gave '$back'"
# The window starts and stays up until it is stopped.
status=0
XDG_CONFIG_HOME=$work QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/tarnwort || status=$?
[[ $status -eq 124 ]] || fail "tarnwort ended with $status"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tarnwort >/dev/null
while read -r f; do
  [[ ! -e $f ]] || fail "$f is left behind"
done <<<"$files"
echo "install-package: installed, ran and removed without a trace"
