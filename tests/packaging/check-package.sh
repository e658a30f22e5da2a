#!/usr/bin/env bash
# Builds the Debian package from the build tree's install rules, unpacks it and checks what it
# holds: the file list, tarnwort-cli --help from the unpacked tree, the desktop entry, the
# AppStream metadata, the manual pages, the offline page where the build has one, and lintian
# (no error).
# Usage: check-package.sh BUILD_DIR [PAGE]
set -euo pipefail
build=$1
page=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

# Under a packager's umask that lets nobody else read: the package's modes are the build's own.
(cd "$build" && umask 077 && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/tarnwort_*_*.deb)
[[ $(basename "$deb") =~ ^tarnwort_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "name $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"
# Every folder and file readable by every user, the programs runnable; all root's.
modes=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | grep -v -E \
  '^(drwxr-xr-x root/root \./.*/|-rwxr-xr-x root/root \./usr/bin/[^/]+|-rw-r--r-- root/root \./usr/share/.*[^/])$' || true)
[[ -z $modes ]] || fail "modes others cannot read:"$'\n'"$modes"

expected="usr/bin/tarnwort
usr/bin/tarnwort-cli
usr/share/applications/tarnwort.desktop
usr/share/bash-completion/completions/tarnwort-cli
usr/share/doc/tarnwort/changelog.gz
usr/share/doc/tarnwort/copyright"
for size in 128 16 22 24 256 32 48 64; do
  expected+=$'\n'"usr/share/icons/hicolor/${size}x${size}/apps/tarnwort.png"
done
expected+="
usr/share/icons/hicolor/scalable/apps/tarnwort.svg
usr/share/man/man1/tarnwort-cli.1.gz
usr/share/man/man1/tarnwort.1.gz
usr/share/metainfo/tarnwort.metainfo.xml"
[[ -z $page ]] || expected+=$'\n'"usr/share/tarnwort/tarnwort.html"
actual=$(cd "$work/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ $actual == "$(LC_ALL=C sort <<<"$expected")" ]] || fail "files differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual"))"

[[ -z $page ]] || cmp -s "$page" "$work/root/usr/share/tarnwort/tarnwort.html" || fail "the page differs from $page"
"$work/root/usr/bin/tarnwort-cli" --help | grep -q "Aufruf: tarnwort-cli" || fail "tarnwort-cli --help"
dpkg-deb -f "$deb" Depends | grep -q "libsodium" || fail "Depends without the libraries"
dpkg-deb -f "$deb" Section | grep -qx "utils" || fail "section"

report=$(desktop-file-validate --no-hints "$work/root/usr/share/applications/tarnwort.desktop" 2>&1)
[[ -z $report ]] || fail "desktop entry: $report"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/tarnwort.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "AppStream metadata"; }
for page in tarnwort tarnwort-cli; do
  text=$(MANWIDTH=80 man -l "$work/root/usr/share/man/man1/$page.1.gz" 2>"$work/man.err")
  [[ ! -s $work/man.err ]] || fail "man $page: $(cat "$work/man.err")"
  grep -q "EXIT-STATUS\|DATEIEN" <<<"$text" || fail "man $page renders no sections"
done
lintian "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E:' "$work/lintian.log"; then
  cat "$work/lintian.log"
  fail "lintian reports errors"
fi
# The build tree is hardened as Debian builds packages (the Makefile's dpkg-buildflags).
if grep -q 'hardening-' "$work/lintian.log"; then
  grep 'hardening-' "$work/lintian.log"
  fail "the programs are not hardened"
fi
echo "package: $(basename "$deb") holds what it should; lintian: $(grep -c '^[WE]:' "$work/lintian.log" || true) warnings"
