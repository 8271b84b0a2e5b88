#!/usr/bin/env bash
# Builds the seed corpora of the fuzz targets into the folder given (one
# sub-folder per target) from the example charts, the .gt fixtures of the
# tests, the expressions they hold and the inputs of past findings.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: fuzz/make_seeds.sh <folder>}
rm -rf "$out"
mkdir -p "$out/fuzz_gt_reader" "$out/fuzz_expression" "$out/fuzz_pipeline"

charts=$(find examples tests -name '*.gt' | sort)
for chart in $charts; do
  cp "$chart" "$out/fuzz_gt_reader/$(echo "$chart" | tr '/' '_')"
done

n=0
seed_expression() {
  n=$((n + 1))
  printf '%s' "$1" > "$out/fuzz_expression/seed_$n"
}
while IFS= read -r line; do
  seed_expression "$line"
done < fuzz/expression_seeds.txt
# Receptivities, assertions and action conditions of the charts, without
# their double quotes, and the texts of the expression parser's tests.
{
  cat $charts | grep -o '"[^"]*"' | sed 's/^"//; s/"$//'
  grep -oh '{"[^"]*",' tests/bdd/test_parse_exp_bdd.cpp | sed 's/^{"//; s/",$//'
} | sort -u | while IFS= read -r text; do
  seed_expression "$text"
done

for target in fuzz_gt_reader fuzz_expression fuzz_pipeline; do
  if [ -d "tests/fuzz_regressions/$target" ]; then
    cp tests/fuzz_regressions/"$target"/* "$out/$target/" 2>/dev/null || true
  fi
done
