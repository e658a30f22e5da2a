#!/usr/bin/env bash
# A read error in the middle of a file on a FUSE file system (tests/eio-fuse.py: every read past
# the first MiB fails with EIO) ends tarnwort-cli at once with the read error, where a mapping
# whose pages are read in at once would wait in the kernel for good. Needs /dev/fuse and the
# right to mount (root); skipped (77) without.
# Usage: cli-read-error-test.sh PATH/TO/tarnwort-cli
set -euo pipefail
cli=$1
here=$(dirname "$(realpath "$0")")
[[ -c /dev/fuse && $(id -u) -eq 0 ]] || { echo "skipped: no /dev/fuse or not root"; exit 77; }
work=$(mktemp -d)
mnt="$work/mnt"
mkdir "$mnt"
/usr/bin/python3 "$here/eio-fuse.py" "$mnt" &
server=$!
cleanup() {
  umount -l "$mnt" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [[ -e "$mnt/eio.txt" ]] && break
  sleep 0.05
done
[[ -e "$mnt/eio.txt" ]] || { echo "skipped: the FUSE file system did not mount"; exit 77; }
printf 'Kiefernzapfen42\n' >"$work/key"
for args in "encrypt --unsealed" "encrypt" "decrypt"; do
  status=0
  # shellcheck disable=SC2086
  timeout -s KILL 10 "$cli" $args --key-file "$work/key" --in "$mnt/eio.txt" --out "$work/out" \
    2>"$work/err" || status=$?
  if [[ $status -ne 1 ]] || ! grep -q "(Ein-/Ausgabefehler)" "$work/err"; then
    echo "FAIL: $args: status $status (137: hung and killed), stderr: $(cat "$work/err")"
    exit 1
  fi
  [[ ! -e "$work/out" ]] || { echo "FAIL: $args left an output"; exit 1; }
done
echo "ok: a read error ends every command at once"
