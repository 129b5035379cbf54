#!/usr/bin/env bash
# Checks the Debian package that "make deb" made: lintian finds no error and no
# warning, the control fields name a real maintainer and the recommended
# Wayland platform, and the package carries its copyright file, changelog and
# every file that a desktop looks for under the application id, and its
# maintainer scripts turn the daily timer on and off again.
# usage: deb_test.sh <package.deb>
set -euo pipefail
deb=$1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[[ -f "$deb" ]] || { echo "FAIL: $deb is not there" >&2; exit 1; }

# lintian refuses nothing by its exit status for an info, only for the tags
# asked for here.
output=$(lintian --fail-on error,warning --no-tag-display-limit "$deb" 2>&1) ||
  fail "lintian finds errors or warnings: $output"
grep -E '^[EW]: ' <<<"$output" && fail "lintian reports the lines above"

field() { dpkg-deb -f "$deb" "$1"; }
maintainer=$(field Maintainer)
[[ "$maintainer" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "the maintainer \"$maintainer\" is no name and address"
grep -qiE 'example\.(org|com|net)|\.example>' <<<"$maintainer" && fail "the maintainer \"$maintainer\" is a placeholder"
grep -qE '(^|, )qt6-wayland(,|$| )' <<<"$(field Recommends)" || fail "the package does not recommend qt6-wayland"
[[ -n "$(field Homepage)" ]] || fail "the package names no homepage"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in \
  ./usr/bin/dayspur \
  ./usr/libexec/dayspur/dayspur-window \
  ./usr/libexec/dayspur/dayspur-exchange \
  ./usr/share/doc/dayspur/copyright \
  ./usr/share/doc/dayspur/changelog.gz \
  ./usr/share/applications/org.dayspur.dayspur.desktop \
  ./usr/share/dbus-1/services/org.dayspur.dayspur.service \
  ./usr/share/mime/packages/org.dayspur.dayspur.xml \
  ./usr/share/metainfo/org.dayspur.dayspur.metainfo.xml \
  ./usr/share/locale/de/LC_MESSAGES/dayspur.mo \
  ./usr/share/locale/ja/LC_MESSAGES/dayspur.mo \
  ./usr/share/icons/hicolor/scalable/apps/org.dayspur.dayspur.svg \
  ./usr/share/icons/hicolor/scalable/apps/dayspur.svg; do
  grep -qxF "$file" <<<"$contents" || fail "the package holds no $file"
done
grep -q example <<<"$(dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/share/*' 2>/dev/null | strings)" &&
  fail "a shared file of the package names an example address"

# The maintainer scripts, run as dpkg runs them on a root of their own: the
# install turns the daily timer on for every person, the removal masks it,
# the purge leaves nothing behind.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$root/DEBIAN"
script() { DPKG_MAINTSCRIPT_PACKAGE=dayspur DPKG_ROOT=$root sh "$root/DEBIAN/$1" "$2"; }
wants=$root/etc/systemd/user/timers.target.wants/dayspur.timer
script postinst configure || fail "postinst configure failed"
[[ "$(readlink "$wants")" == /usr/lib/systemd/user/dayspur.timer ]] ||
  fail "the install does not turn dayspur.timer on for every person"
rm "$root"/usr/lib/systemd/user/dayspur.*
script postrm remove || fail "postrm remove failed"
[[ "$(readlink "$root/etc/systemd/user/dayspur.timer")" == /dev/null ]] || fail "the removal leaves dayspur.timer on"
script postrm purge || fail "postrm purge failed"
[[ -z "$(find "$root/etc/systemd" "$root/var/lib/systemd" -name '*dayspur*')" ]] ||
  fail "the purge leaves $(find "$root/etc/systemd" "$root/var/lib/systemd" -name '*dayspur*')"

if (( failures > 0 )); then
  echo "$failures failure(s) in $deb" >&2
  exit 1
fi
echo "$deb checks out"
