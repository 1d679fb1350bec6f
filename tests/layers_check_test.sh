#!/usr/bin/env bash
# The layer check on copies of the tree with one fault each: an include up the order (in
# src/ and in tools/), a stopping DOS form in bbs, a mutable extern in a bbs header. The
# clean copy passes; each fault alone fails it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$here/../src" "$here/../tools" "$work/tree/"
}

status=0
fresh
if ! "$here/layers_check.sh" "$work/tree" >/dev/null; then
  echo "the clean tree fails the check"
  status=1
fi
faults=(
  'src/bbs/files.cpp|void Stop(dos::File& f) { dos::Flush(f); }'
  'src/bbs/files.cpp|void End() { dos::FatalDiskError(5, "X"); }'
  'src/bbs/files.h|extern int Shared;'
  'src/dos/errors.cpp|#include "bbs/files.h"'
  'tools/demo.cpp|#include "app/run.h"'
)
for fault in "${faults[@]}"; do
  fresh
  echo "${fault#*|}" >>"$work/tree/${fault%%|*}"
  if "$here/layers_check.sh" "$work/tree" >/dev/null; then
    echo "not caught: ${fault#*|} in ${fault%%|*}"
    status=1
  fi
done
exit $status
