#!/usr/bin/env bash
# Builds kelm as it was at an earlier commit, for the benchmarks' "before"
# columns: build-before.sh REV BUILD_DIR [JOBS]. The sources of REV are
# exported into BUILD_DIR/src (no work tree of the repository is touched);
# nothing is rebuilt when BUILD_DIR already holds that commit's program.
set -euo pipefail
rev=${1:?commit}
out=${2:?build folder}
jobs=${3:-2}
top=$(git rev-parse --show-toplevel)
commit=$(git -C "$top" rev-parse --verify "$rev^{commit}")
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ "$(cat "$out/commit" 2>/dev/null)" = "$commit" ] && [ -x "$out/driver/kelm" ]; then
  exit 0
fi
rm -rf "$out/src"
mkdir -p "$out/src"
git -C "$top" archive "$commit" | tar -x -C "$out/src"
cmake -S "$out/src" -B "$out" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$out" -j "$jobs" --target kelm
echo "$commit" > "$out/commit"
