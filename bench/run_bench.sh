#!/usr/bin/env bash
# Compiles the scaling charts with kelm (fast engine) and kelm_literal, every
# target, each optimisation level, both modes, and prints one table row per
# run: chart, mode, level, situations, variables, seconds and peak memory of
# each engine, and their ratio. The literal runs stop after LITERAL_LIMIT
# seconds, the fast ones after FAST_LIMIT ("> N" in the table); "refused"
# where kelm ended with a failure, "killed" where a signal ended it.
#   run_bench.sh BUILD_DIR [chart specs...]   (a spec: "parallel 3 4", ...)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
limit=${LITERAL_LIMIT:-60}
fast_limit=${FAST_LIMIT:-600}
specs=("$@")
[ ${#specs[@]} -eq 0 ] && specs=("sequence 10" "sequence 20" "sequence 30" "sequence 40"
  "parallel 2 5" "parallel 3 5" "parallel 3 10" "selective 8" "selective 32")
targets="-sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds and peak KiB of one run; "- timeout" when it ran out of time,
# "- killed" when a signal ended it (the system's out-of-memory killer, for
# one), "- refused" when kelm ended with a failure (an equational compilation
# that refuses a chart's loops, for example)
measure() {
  local exe=$1 seconds=$2 chart=$3 status=0
  shift 3
  (cd "$work" && DISPLAY= /usr/bin/time -f "%e %M" -o time.txt timeout "$seconds" "$exe" "$chart" "$@" \
      > out.txt 2> err.txt) || status=$?
  if [ $status -eq 0 ]; then
    cat "$work/time.txt"
  elif [ $status -eq 124 ]; then
    echo "- timeout"
  elif [ $status -gt 128 ]; then
    echo "- killed"
  else
    echo "- refused"
  fi
}

printf "| chart | mode | level | situations | variables | fast s | fast peak MiB | literal s | literal/fast |\n"
printf "|---|---|---|---|---|---|---|---|---|\n"
for spec in "${specs[@]}"; do
  name=$(echo "$spec" | tr ' ' '_')
  python3 "$here/gen_chart.py" $spec > "$work/$name.gt"
  steps=$(grep -c -E '^(IS|NS):' "$work/$name.gt")
  inputs=$(sed -n '/^Input:/,/^EndInput:/p' "$work/$name.gt" | grep -c '": ')
  for mode in reachable equational; do
    flag=""; [ $mode = equational ] && flag="-equational"
    for level in -O0 -O1 -O2; do
      read -r fs fk < <(measure "$build/driver/kelm" "$fast_limit" "$name.gt" $targets $flag $level -show)
      situations=$(tr '\r' '\n' < "$work/out.txt" | grep -o 'FINDING SITUATIONS: [0-9]*' | tail -1 | awk '{print $3}')
      read -r ls lk < <(measure "$build/driver/kelm_literal" "$limit" "$name.gt" $targets $flag $level)
      ratio="-"
      [ "$ls" != "-" ] && [ "$fs" != "-" ] && ratio=$(awk -v l="$ls" -v f="$fs" 'BEGIN { printf "%.1f", l / (f > 0.005 ? f : 0.005) }')
      mib="-"
      case "$fk" in
        timeout) fs="> $fast_limit" ;;
        refused) fs="refused" ;;
        killed) fs="killed" ;;
        *) mib=$(awk -v k="$fk" 'BEGIN { printf "%.0f", k / 1024 }') ;;
      esac
      case "$lk" in
        timeout) ls="> $limit" ;;
        refused) ls="refused" ;;
        killed) ls="killed" ;;
      esac
      printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n" "$spec" "$mode" "$level" "${situations:--}" \
        "$((steps + inputs))" "$fs" "$mib" "$ls" "$ratio"
    done
  done
done
