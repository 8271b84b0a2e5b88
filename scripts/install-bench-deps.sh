#!/usr/bin/env bash
# Installs what `make bench` needs beyond the packages of `make test`: Google
# Benchmark, the BuDDy library used only as a black box for comparison, GNU
# time for the peak memory, and Python for the chart generator. Only when one
# is missing; without root it prints the command to run instead.
set -euo pipefail

packages=(libbenchmark-dev libbdd-dev time python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
