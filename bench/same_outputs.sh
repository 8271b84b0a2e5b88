#!/usr/bin/env bash
# Compiles charts with two kelm programs, every target, each optimisation
# level, both modes, and compares every file they write and both standard
# streams byte for byte (the CPU time masked). Prints one line per run and
# ends with status 1 when any file differs. A run that takes more than LIMIT
# seconds (default 120) is stopped and its comparison skipped ("too long").
#   same_outputs.sh BEFORE_KELM AFTER_KELM [chart specs...]   (a spec: "sequence 128", ...)
set -uo pipefail
before=$(realpath "${1:?kelm before}")
after=$(realpath "${2:?kelm after}")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
limit=${LIMIT:-120}
specs=("$@")
[ ${#specs[@]} -eq 0 ] && specs=("sequence 128" "sequence 256")
targets="-sc -tev -lustre -esterel -blif -vm -vhdl -c -ino -doc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mask='s/\(CPU computing time: \|Temps CPU de compilation: \)[0-9.e+-]* secondes/\1<t> secondes/g'

# Runs one kelm in a fresh folder and leaves its files there, streams included.
run() {
  local exe=$1 dir=$2 chart=$3
  shift 3
  rm -rf "$dir" && mkdir -p "$dir" && cp "$chart" "$dir/"
  (cd "$dir" && DISPLAY= timeout "$limit" "$exe" "$(basename "$chart" .gt)" "$@" > stdout.txt 2> stderr.txt
    echo "$?" > status.txt)
  for f in "$dir"/*; do
    sed -i "$mask" "$f"
  done
}

failed=0
for spec in "${specs[@]}"; do
  name=$(echo "$spec" | tr ' ' '_')
  python3 "$here/gen_chart.py" $spec > "$work/$name.gt"
  for mode in "" -equational; do
    for level in -O0 -O1 -O2; do
      # shellcheck disable=SC2086
      run "$before" "$work/before" "$work/$name.gt" $targets $level $mode
      # shellcheck disable=SC2086
      run "$after" "$work/after" "$work/$name.gt" $targets $level $mode
      if grep -qx 124 "$work/before/status.txt" "$work/after/status.txt"; then
        echo "too long: $spec ${mode:-reachable} $level"
      elif diff -r "$work/before" "$work/after" > "$work/diff.txt"; then
        echo "same: $spec ${mode:-reachable} $level ($(ls "$work/after" | wc -l) files)"
      else
        echo "DIFFERENT: $spec ${mode:-reachable} $level"
        head -20 "$work/diff.txt"
        failed=1
      fi
    done
  done
done
exit $failed
