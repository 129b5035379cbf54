#!/usr/bin/env bash
# The package's Depends names the package of every library that its programs
# link themselves (not those their libraries link), as dpkg-shlibdeps finds
# them: a package made from the build tree with
# cpack, read back with dpkg-deb.
# usage: depends_test.sh <build dir>
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "cpack made no package: $(tail -n 20 "$work/cpack.log")"
depends=$(dpkg-deb -f "$deb" Depends)
[[ -n "$depends" ]] || fail "the package has no Depends"
# The package names in Depends, without versions or alternatives' bars.
named=" $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "

# The package holding a library, by the path the loader found or, where /lib
# is a link to /usr/lib, by the other spelling.
owner() {
  local spelling
  for spelling in "$1" "$(realpath "$1")" "${1#/usr}"; do
    dpkg -S "$spelling" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 0
}

dpkg-deb -x "$deb" "$work/root"
programs=0
while IFS= read -r -d '' file; do
  file -b "$file" | grep -q '^ELF' || continue
  programs=$((programs + 1))
  while read -r library path; do
    package=$(owner "$path")
    [[ -n "$package" ]] || fail "${file#"$work/root"} links $library at $path, which no package holds"
    [[ "$named" == *" $package "* ]] ||
      fail "${file#"$work/root"} links $library of $package, which Depends does not name: $depends"
  done < <(join <(objdump -p "$file" | awk '$1 == "NEEDED" {print $2}' | sort) \
                <(ldd "$file" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}' | sort))
done < <(find "$work/root" -type f -print0)
((programs >= 2)) || fail "the package holds $programs programs, not the program and its window part"
echo "Depends names the packages of every library linked: $depends"
