#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own, when the data
# layer (src/bbs) ends the run or holds mutable state that other layers share. The layers,
# lowest first; folders on one line are siblings and may not include each other. tools/
# (the demo generator) is checked with the folders of src/.
# Checks the tree at ROOT when given (tests/layers_check_test.sh proves the rules that way).
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
layers=(tui dos bbs "view tools" fileops filelist areas app)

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
for path in src/*/ tools/; do
  path=${path%/}
  dir=${path##*/}
  own=$(rank_of "$dir")
  if [ "$own" -lt 0 ]; then
    echo "$path: a folder outside the layer order (add it to tests/layers_check.sh)"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    [ "$target" = "$dir" ] && continue
    other=$(rank_of "$target")
    [ "$other" -lt 0 ] && continue  # not one of ours
    if [ "$other" -ge "$own" ]; then
      echo "$file:$line: $dir includes $target, which is not below it"
      status=1
    fi
  done < <(grep -rnoE '^#include "[a-z]+/' "$path" | sed -E 's/#include "([a-z]+)\//\1/')
done

# The data layer reports and the screens decide: nothing in src/bbs calls a form of the DOS
# layer that stops the program on a disk error, nor ends the run itself.
stopping='dos::(FatalDiskError|Read|Write|Seek|Truncate|Flush|Tell)\(|EndProgram|std::exit|std::abort'
# Lines allowed to stop all the same (file, then the call as it stands in the line): none.
known_stops=()
# No mutable extern in a bbs header: the run's facts are handed down, not shared.
mutable_extern='^\s*extern\s+(?!const|constexpr)'
known_externs=()

is_known() {  # file, text, known entries...
  local file=$1 text=$2 entry
  shift 2
  for entry in "$@"; do
    [ "$entry" = "$file" ] && return 0
    [ "$entry" = "$file:$text" ] && return 0
  done
  return 1
}

while IFS=: read -r file line text; do
  text=$(echo "$text" | sed -E 's/^\s+//')
  is_known "$file" "$text" "${known_stops[@]}" && continue
  echo "$file:$line: bbs stops the program ($text); report the error and let the screen decide"
  status=1
done < <(grep -rnE "$stopping" src/bbs || true)

while IFS=: read -r file line text; do
  is_known "$file" "" "${known_externs[@]}" && continue
  echo "$file:$line: bbs shares mutable state ($text); pass it as an argument"
  status=1
done < <(grep -rnP "$mutable_extern" src/bbs --include=*.h || true)

exit $status
