#!/usr/bin/env bash
# Compiles every chart of examples/ into all its targets under BUILD/demo,
# once per compilation mode, and lists the files written.
set -uo pipefail
build=${1:-build}
kelm="$build/driver/kelm"
root="$build/demo"
rm -rf "$root"
mkdir -p "$root/reachable" "$root/equational"
# The SC target exists in the reachable-situation mode only.
common=(-tev -lustre -esterel -blif -vm -c -ino -vhdl -doc -explain -O2)
status=0
for chart in examples/*.gt; do
  name=$(basename "$chart" .gt)
  for mode in reachable equational; do
    cp "$chart" "$root/$mode/"
    if [ "$mode" = reachable ]; then
      args=(-sc -intern "${common[@]}")
    else
      args=(-equational "${common[@]}")
    fi
    echo "== kelm $name ${args[*]}"
    if ! (cd "$root/$mode" && "$OLDPWD/$kelm" "$name" "${args[@]}"); then
      echo "   (kelm ended with a failure status)"
      status=1
    fi
  done
done
echo
echo "Files written under $root:"
(cd "$root" && find . -type f ! -name '*.gt' | sort)
for fba in "$root"/reachable/*.fba; do
  [ -f "$fba" ] || continue
  echo
  echo "---- $fba (the automaton of the reachable situations)"
  cat "$fba"
done
exit $status
