#!/usr/bin/env bash
# Installs the Debian packages that building and testing kelm need, only when
# one is missing. Without root it prints the command to run instead.
# With the argument "fuzz" it adds clang and its libFuzzer runtime (make fuzz);
# the sanitizer build of make test uses g++'s own sanitizers. With "bench" it
# adds Google Benchmark, the BuDDy library used only as a black box for
# comparison, GNU time for the peak memory and Python for the chart generator
# (make bench).
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libgtest-dev
  flex bison libfl-dev
  libfltk1.3-dev libx11-dev
  xvfb xdotool x11-apps netpbm
  ghdl berkeley-abc iverilog verilator yosys
  man-db dpkg-dev file
  graphviz librsvg2-bin libxml2-utils fonts-dejavu-core
)
case "${1:-}" in
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  bench) packages+=(libbenchmark-dev libbdd-dev time python3) ;;
esac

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
