#!/usr/bin/env bash
# Every layer includes only the layers below it, as DESIGN's table has them: the cipher and the
# text block's format are reached by the three fronts through app/ alone, no layer but the
# window includes Qt, and a layer's internal headers (its detail/ folder) are its own.
# Usage: layers-test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
declare -A may=(
  [cpu]="cpu"
  [secret]="secret"
  [cipher]="cipher"
  [text]="text cpu secret"
  [textblock]="textblock text cpu secret"
  [app]="app cipher text textblock secret"
  [ui]="ui app text secret"
  [cli]="cli app text secret"
  [web]="web app text secret"
)
failed=0
for layer in "${!may[@]}"; do
  while IFS=: read -r file line include; do
    target=${include#*\"}
    target=${target%%/*}
    if [[ " ${may[$layer]} " != *" $target "* ]]; then
      echo "layers: $file:$line includes $target/, which $layer/ may not use"
      failed=1
    fi
    if [[ $include == *"/detail/"* && $target != "$layer" ]]; then
      echo "layers: $file:$line includes an internal header of $target/"
      failed=1
    fi
  done < <(grep -rnoE '^#include "[a-z]+/[^"]*"' "$layer" --include='*.cpp' --include='*.h' || true)
  if [[ $layer != ui ]] && grep -rlE '^#include <Q' "$layer" --include='*.cpp' --include='*.h'; then
    echo "layers: $layer/ includes Qt, which only the window may"
    failed=1
  fi
done
exit $failed
