#!/usr/bin/env bash
# The bash completion of tarnwort-cli offers each option once, and none that a given one
# excludes. Usage: completion-test.sh COMPLETION_FILE
set -euo pipefail
source "$1"
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _tarnwort_cli
    echo "${COMPREPLY[*]}"
}
check() {
    local expected=$1
    shift
    local got
    got=$(offered "$@")
    [[ $got == "$expected" ]] || { echo "after '$*': '$got', not '$expected'"; exit 1; }
}
check "encrypt" tarnwort-cli enc
check "--in --out --key-file --key-fd --binary --unsealed --raw --shown --version --help" \
      tarnwort-cli encrypt --
check "--in --out --binary --version --help --sealed-only" tarnwort-cli decrypt --raw --key-file k --
check "--in --binary --version --help" tarnwort-cli encrypt -o x --shown --key-file=k --
