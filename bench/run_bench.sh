#!/usr/bin/env bash
# Compiles the scaling charts with kelm (fast engine) and kelm_literal, every
# target, each optimisation level, both modes, and prints one table row per
# run: chart, mode, level, situations, variables, seconds and peak memory of
# each engine, and their ratio. The literal runs stop after LITERAL_LIMIT
# seconds, the fast ones after FAST_LIMIT ("> N" in the table); "refused"
# where kelm ended with a failure, "killed" where a signal ended it.
#   run_bench.sh BUILD_DIR [chart specs...]   (a spec: "parallel 3 4", ...)
# Settings from the environment:
#   BEFORE_BUILD  a build folder of an earlier kelm: its seconds and peak
#                 memory are measured in the same run, in two more columns
#   MODES         "reachable equational" (default) or one of them
#   LEVELS        "-O0 -O1 -O2" (default) or some of them
#   TARGETS       the target options (default every target; "none" for none)
#   LITERAL       0 to skip the literal engine's runs
#   COUNT         0 to skip the run with -show that counts the situations
#                 (it keeps the search by cases, slow on the largest charts)
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
limit=${LITERAL_LIMIT:-60}
fast_limit=${FAST_LIMIT:-600}
before=${BEFORE_BUILD:+$(cd "$BEFORE_BUILD" && pwd)}
modes=${MODES:-reachable equational}
levels=${LEVELS:--O0 -O1 -O2}
literal=${LITERAL:-1}
count=${COUNT:-1}
specs=("$@")
[ ${#specs[@]} -eq 0 ] && specs=("sequence 10" "sequence 20" "sequence 30" "sequence 40"
  "parallel 2 5" "parallel 3 5" "parallel 3 10" "selective 8" "selective 32"
  "priority 8" "priority 16" "priority 32" "priority 64" "stations 2" "stations 3" "stations 4" "stations 5"
  "parpriority 2 8" "parpriority 3 8")
targets=${TARGETS:--sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc}
[ "$targets" = none ] && targets=""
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

# The seconds column of a measure: "> N", "refused" or "killed" in place of
# a time; the memory column in MiB, "-" without a time.
seconds_text() {
  case "$2" in
    timeout) echo "> $3" ;;
    refused | killed) echo "$2" ;;
    *) echo "$1" ;;
  esac
}
mib_text() {
  case "$1" in
    timeout | refused | killed) echo "-" ;;
    *) awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }' ;;
  esac
}

head="| chart | mode | level | situations | variables |"
rule="|---|---|---|---|---|"
[ -n "$before" ] && head="$head before s | before peak MiB |" && rule="$rule---|---|"
head="$head fast s | fast peak MiB |"
rule="$rule---|---|"
[ "$literal" != 0 ] && head="$head literal s | literal/fast |" && rule="$rule---|---|"
echo "$head"
echo "$rule"
for spec in "${specs[@]}"; do
  name=$(echo "$spec" | tr ' ' '_')
  python3 "$here/gen_chart.py" $spec > "$work/$name.gt"
  steps=$(grep -c -E '^(IS|NS):' "$work/$name.gt")
  inputs=$(sed -n '/^Input:/,/^EndInput:/p' "$work/$name.gt" | grep -c '": ')
  # -show prints the count of situations; it keeps the search by cases, so
  # the count comes from a run of its own, without targets, within the limit.
  situations=""
  if [[ " $modes " == *" reachable "* ]] && [ "$count" != 0 ]; then
    read -r _ _ < <(measure "$build/driver/kelm" "$fast_limit" "$name.gt" -show)
    situations=$(tr '\r' '\n' < "$work/out.txt" | grep -o 'FINDING SITUATIONS: [0-9]*' | tail -1 | awk '{print $3}')
  fi
  for mode in $modes; do
    flag=""; [ $mode = equational ] && flag="-equational"
    for level in $levels; do
      row="| $spec | $mode | $level |"
      columns=""
      if [ -n "$before" ]; then
        read -r bs bk < <(measure "$before/driver/kelm" "$fast_limit" "$name.gt" $targets $flag $level)
        columns="$columns $(seconds_text "$bs" "$bk" "$fast_limit") | $(mib_text "$bk") |"
      fi
      read -r fs fk < <(measure "$build/driver/kelm" "$fast_limit" "$name.gt" $targets $flag $level)
      columns="$columns $(seconds_text "$fs" "$fk" "$fast_limit") | $(mib_text "$fk") |"
      if [ "$literal" != 0 ]; then
        read -r ls lk < <(measure "$build/driver/kelm_literal" "$limit" "$name.gt" $targets $flag $level)
        ratio="-"
        [ "$ls" != "-" ] && [ "$fs" != "-" ] &&
          ratio=$(awk -v l="$ls" -v f="$fs" 'BEGIN { printf "%.1f", l / (f > 0.005 ? f : 0.005) }')
        columns="$columns $(seconds_text "$ls" "$lk" "$limit") | $ratio |"
      fi
      shown="-"; [ $mode = reachable ] && shown=${situations:--}
      echo "$row $shown | $((steps + inputs)) |$columns"
    done
  done
done
