#!/usr/bin/env bash
# The sanitizer pass of make test: every test that starts kelm runs against a
# kelm built with AddressSanitizer and UndefinedBehaviorSanitizer, then that
# kelm compiles every example and every .gt fixture of the tests with every
# target in both modes. Any sanitizer report fails the pass.
#
#   scripts/sanitizer-pass.sh <build folder of the tests> <sanitizer build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/sanitizer-pass.sh <build> <sanitizer build>}
san_build=${2:?usage: scripts/sanitizer-pass.sh <build> <sanitizer build>}
kelm="$(cd "$san_build" && pwd)/driver/kelm"

# The process frees nothing before it exits, by design: no leak detection.
# A report ends the process with status 86, which no run of kelm gives.
export ASAN_OPTIONS=detect_leaks=0:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
unset DISPLAY

echo "== tests that start kelm, against $kelm"
KELM_TEST_EXE="$kelm" "$build/tests/kelm_tests" --gtest_brief=1

echo "== every example and fixture chart"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelm-sanitizer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
targets=(-sc -tev -lustre -esterel -blif -vm -intern -c -ino -vhdl -altera -doc)
failed=0
count=0
while IFS= read -r chart; do
  for mode in "" -equational; do
    for extra in "-O2 -explain -show" "-step -simul -noipcheck"; do
      rm -rf "$scratch"/*
      cp "$chart" "$scratch/chart.gt"
      # shellcheck disable=SC2086
      ( cd "$scratch" && timeout 300 "$kelm" chart.gt $mode $extra "${targets[@]}" > out.txt 2> err.txt ) && status=0 || status=$?
      count=$((count + 1))
      if [ "$status" -gt 1 ] || grep -q -e 'Sanitizer' -e 'runtime error:' "$scratch/err.txt"; then
        echo "FAILED (status $status): $chart $mode $extra"
        head -40 "$scratch/err.txt"
        failed=1
      fi
    done
  done
done < <(find examples tests -name '*.gt' | sort)
echo "   $count runs"
exit $failed
