#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own. The layers, lowest
# first; folders on one line are siblings and may not include each other.
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(tui dos bbs view fileops filelist areas app)

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    for name in ${layers[$i]}; do
      [ "$name" = "$1" ] && { echo "$i"; return; }
    done
  done
  echo -1
}

status=0
for dir in */; do
  dir=${dir%/}
  own=$(rank_of "$dir")
  if [ "$own" -lt 0 ]; then
    echo "src/$dir: a folder outside the layer order (add it to tests/layers_check.sh)"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    [ "$target" = "$dir" ] && continue
    other=$(rank_of "$target")
    [ "$other" -lt 0 ] && continue  # not one of ours
    if [ "$other" -ge "$own" ]; then
      echo "src/$file:$line: $dir includes $target, which is not below it"
      status=1
    fi
  done < <(grep -rnoE '^#include "[a-z]+/' "$dir" | sed -E 's/#include "([a-z]+)\//\1/')
done
exit $status
