#!/usr/bin/env bash
# The engine differential on many random charts, by hand: kelm against
# kelm_literal, every target, each level, both modes, with and without
# -explain -intern, every file and both streams compared byte for byte.
#   random_differential.sh BUILD_DIR [charts] [jobs]     (default 2000 charts, 2 jobs)
# With KELM_DIFFERENTIAL_REFERENCE set to a kelm program (another version's),
# kelm is compared with it instead of kelm_literal; KELM_DIFFERENTIAL_PROGRAM
# names another program to compare in place of kelm.
# Prints the failures, if any, and "N passed, N failed" (jobs, not charts).
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
count=${2:-2000}
jobs=${3:-2}
tests="$build/tests/kelm_tests"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
per_job=$(( (count + jobs - 1) / jobs ))
for ((j = 0; j < jobs; j++)); do
  first=$(( j * per_job + 1 ))
  last=$(( (j + 1) * per_job ))
  [ $last -gt $count ] && last=$count
  KELM_DIFFERENTIAL_FIRST=$first KELM_DIFFERENTIAL_LAST=$last nice "$tests" --gtest_also_run_disabled_tests \
    --gtest_filter='EngineDifferentialManual.*' > "$logs/job$j.txt" 2>&1 &
done
wait
passed=0 failed=0
for ((j = 0; j < jobs; j++)); do
  if grep -q '^\[  PASSED  \] 1 test' "$logs/job$j.txt"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    grep -E 'Failure|seed|Expected|Which is' "$logs/job$j.txt" | head -40
  fi
done
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
