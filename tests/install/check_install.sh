#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, as cmake --install and make
# install do, and checks what a user gets: the program and its manual page
# and nothing else, a program that runs from the prefix without the build
# tree, and a page that man shows, that groff reads without a warning and
# that documents every option of --help.
#
#   tests/install/check_install.sh <build folder> <source folder>
set -euo pipefail
build=$(cd "${1:?usage: check_install.sh <build> <source>}" && pwd)
source=$(cd "${2:?usage: check_install.sh <build> <source>}" && pwd)
. "$(dirname "$0")/checks.sh"
needs man groff readelf

root=$(mktemp -d "${TMPDIR:-/tmp}/kelm-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr/local > "$root.log" || { cat "$root.log"; fail "cmake --install"; }
rm -f "$root.log"
files=$(cd "$root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/local/bin/kelm ./usr/local/share/man/man1/kelm.1.gz " ] || fail "installed files: $files"

kelm="$root/usr/local/bin/kelm"
page="$root/usr/local/share/man/man1/kelm.1.gz"
dynamic=$(readelf -d "$kelm")
if grep -q -E 'RPATH|RUNPATH' <<< "$dynamic"; then
  fail "the installed program has a run path: $(grep -E 'RPATH|RUNPATH' <<< "$dynamic")"
fi
[ "$("$kelm" -v)" = "$("$build/driver/kelm" -v)" ] || fail "kelm -v: $("$kelm" -v)"
mkdir "$root/run"
cp "$source/examples/door.gt" "$root/run/"
(cd "$root/run" && env -u DISPLAY "$kelm" door -c -verilog -batch > out.txt 2> err.txt) || fail "kelm door: $(cat "$root/run/err.txt")"
for f in door.c door.h door.v door.log; do
  [ -s "$root/run/$f" ] || fail "kelm door wrote no $f"
done

text=$(MANPAGER=cat MANWIDTH=80 man -l "$page" 2> "$root/man.err") || fail "man -l: $(cat "$root/man.err")"
[ ! -s "$root/man.err" ] || fail "man -l: $(cat "$root/man.err")"
version=$("$kelm" --version)
version=${version%%$'\n'*}
for expected in "KELM(1)" "$version" "SYNOPSIS" "OPTIONS" "THE CHART FILE" "EXPRESSIONS" "COMPILATION MODES" \
                "TARGETS" "ENVIRONMENT" "EXIT STATUS" "EXAMPLES" "KELM_BATCH"; do
  grep -q -F -- "$expected" <<< "$text" || fail "the page has no \"$expected\""
done
warnings=$(zcat "$page" | groff -man -Tutf8 -ww 2>&1 > /dev/null)
[ -z "$warnings" ] || fail "groff: $warnings"
# Each option that --help lists (the words of its option lines that start
# with a dash) has its own entry in the page.
options=$("$kelm" --help | grep -E '^ {2,6}-' | sed -E 's/^ *//; s/  .*//' | tr ',' ' ')
[ -n "$options" ] || fail "no option found in kelm --help"
for option in $options; do
  [ "${option:0:1}" = "-" ] || continue
  grep -q -E -- "^ {7}($option|-.*[ ,]$option)([ ,]|$)" <<< "$text" || fail "the page has no entry for $option"
done
echo "installed: $files"
