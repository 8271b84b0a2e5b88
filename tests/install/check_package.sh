#!/usr/bin/env bash
# Builds the Debian package of the build (cpack -G DEB, into a temporary
# folder) and reads it back with dpkg-deb: its control fields, the files it
# installs (the program and its manual page, nothing else), and that the
# unpacked program runs and the unpacked page shows. Installing it for real
# (dpkg -i, dpkg -r) needs root and changes the system: not done here.
#
#   tests/install/check_package.sh <build folder>
set -euo pipefail
build=$(cd "${1:?usage: check_package.sh <build>}" && pwd)
. "$(dirname "$0")/checks.sh"
needs cpack dpkg-deb dpkg-shlibdeps man

out=$(mktemp -d "${TMPDIR:-/tmp}/kelm-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "packages made: ${debs[*]}"
deb=${debs[0]}

version=$("$build/driver/kelm" --version)
version=${version%%$'\n'*}
version=${version#kelm }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelm ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
for library in libfltk1.3 libx11-6 libstdc++6 libc6; do
  [[ ", $(field Depends)" == *", $library"* ]] || fail "Depends: $(field Depends) (no $library)"
done
[ "$(basename "$deb")" = "kelm_${version}_$(dpkg --print-architecture).deb" ] || fail "file name: $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/kelm ./usr/share/man/man1/kelm.1.gz " ] || fail "files: $files"
modes=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2 }' | sort -u | tr '\n' ' ')
[ "$modes" = "-rw-r--r-- root/root -rwxr-xr-x root/root " ] || fail "modes and owners: $modes"

dpkg-deb -x "$deb" "$out/root"
[ "$("$out/root/usr/bin/kelm" -v)" = "$("$build/driver/kelm" -v)" ] || fail "kelm -v of the package"
text=$(MANPAGER=cat man -l "$out/root/usr/share/man/man1/kelm.1.gz") || fail "man -l"
grep -q -F "kelm - compile GRAFCET charts" <<< "$text" || fail "the page of the package"
echo "package: $(basename "$deb"), Depends: $(field Depends)"
