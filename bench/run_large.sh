#!/usr/bin/env bash
# The table of the large charts: the shapes whose cost grew far beyond their
# output (long sequences, wide parallel charts, priority selections, cells of
# stations, the equational mode at -O2), fast engine only, with the kelm of
# BEFORE_BUILD in the same run when it is set. Each group is one call of
# run_bench.sh; every run stops after FAST_LIMIT seconds (default 120).
#   run_large.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
export LITERAL=0 COUNT=0 FAST_LIMIT=${FAST_LIMIT:-120}

echo "Every target, default mode:"
MODES=reachable bash "$here/run_bench.sh" "$build" \
  "sequence 64" "sequence 128" "sequence 500" "parallel 4 10" "priority 16" "priority 32" "stations 4"
echo
echo "Every target, equational mode:"
MODES=equational bash "$here/run_bench.sh" "$build" \
  "sequence 32" "selective 8" "selective 32" "sequence 500" "sequence 2000"
echo
echo "No target, default mode:"
MODES=reachable LEVELS=-O0 TARGETS=none bash "$here/run_bench.sh" "$build" \
  "priority 64" "stations 5" "parallel 5 10" "parallel 6 10" "sequence 2000" "sequence 10000"
