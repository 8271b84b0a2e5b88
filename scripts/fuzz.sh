#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one
# in turn for a bounded time, at the lowest priority.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Seconds default to $FUZZ_SECONDS, else 60; targets default to all three
# (fuzz_gt_reader, fuzz_expression, fuzz_pipeline). The corpora grow in
# build-fuzz/corpus/<target> from one run to the next; an input that crashes,
# hangs (10 s) or trips a sanitizer is written to build-fuzz/artifacts/<target>/
# and makes the script end with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_gt_reader fuzz_expression fuzz_pipeline)
build=${FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -DKELM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$build" -j "${JOBS:-2}" --target "${targets[@]}"
bash fuzz/make_seeds.sh "$build/seeds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  dict=()
  case "$target" in
    fuzz_gt_reader) dict=(-dict=fuzz/gt.dict) ;;
    # Long enough to nest past the parser stack bound of 10000 states.
    fuzz_expression) dict=(-dict=fuzz/expression.dict -max_len=20000) ;;
  esac
  echo "== $target: ${seconds} s"
  if nice -n 19 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$corpus" "$build/seeds/$target" \
      > "$log" 2>&1; then
    status=ok
  else
    status=FINDING
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "   $status: ${runs:-?} executions, ${speed:-?} per second, corpus $(ls "$corpus" | wc -l) inputs, log $log"
done
[ $failed -eq 0 ] || { echo "findings in $build/artifacts" >&2; exit 1; }
