#!/usr/bin/env bash
# Run as root on a bare Debian 12, in a folder holding dayspur_*.deb: installs
# the package with apt-get, as a person would, and runs the installed program
# as an unprivileged person ("nobody"):
#   - dayspur --version prints the package's version;
#   - dayspur test in a terminal reads ~/.config/dayspur/dayspur.dat and
#     prints the reminder of the file listed there, writing nothing;
#   - in a window (under Xvfb), the first close makes ~/.config/dayspur/
#     with mode 0700 and writes the settings there.
# Every check runs; the status is 1 when any failed.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
failures=0
# Beside this script (tools/check_deb_on_fresh_debian.sh puts it there).
# shellcheck source=SCRIPTDIR/../tests/support/wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

apt-get update -q >/dev/null
apt-get install -y -q ./dayspur_*.deb
version=$(dpkg-query -W -f='${Version}' dayspur)
echo "installed: dayspur $version, $(dpkg -L dayspur | grep -c .) paths"

person() {  # home folder, command...
  local home=$1
  shift
  setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME="$home" "$@"
}
home_of_person() { mkdir -p "$1" && chown 65534:65534 "$1"; }

if out=$(person /tmp dayspur --version 2>&1); then
  [[ "$out" == *"$version"* ]] || fail "dayspur --version printed \"$out\", not the version $version"
else
  fail "dayspur --version ended with status $?: $out"
fi

# An event of today: its date serial counts days from 1 January of year 1 and
# is kept as a little-endian double; for serials from 2^19 to 2^20 (the years
# 1436 to 2871) the exponent is 19 and the serial's low 19 bits are the
# fraction's top bits.
home_of_person /tmp/ann
serial=$(( $(date +%s) / 86400 + 719163 ))
bits=$(( (1042 << 52) | ((serial - 524288) << 33) ))
{
  printf '\003Ann'
  head -c 252 /dev/zero
  for i in 0 1 2 3 4 5 6 7; do printf "\\$(printf %03o $(( (bits >> (8 * i)) & 255 )))"; done
} >/tmp/ann/today.evt
mkdir -p /tmp/ann/.config/dayspur
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n/tmp/ann/today.evt\r\n' >/tmp/ann/.config/dayspur/dayspur.dat
cp /tmp/ann/.config/dayspur/dayspur.dat /tmp/settings-before
chown -R 65534:65534 /tmp/ann
out=$(person /tmp/ann dayspur test 2>/tmp/test-errors) || fail "dayspur test ended with status $?: $(cat /tmp/test-errors)"
[[ "$out" == "Ann (0)" ]] || fail "dayspur test printed \"$out\", not the reminder of the person's listed file"
cmp -s /tmp/ann/.config/dayspur/dayspur.dat /tmp/settings-before || fail "dayspur test changed the settings file"

# The window, closed as a person closes it.
apt-get install -y -q --no-install-recommends xvfb xauth xdotool openbox >/dev/null
Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -ac 4>/tmp/display >/dev/null 2>&1 &
wait_until 30 test -s /tmp/display || fail "Xvfb did not start"
export DISPLAY=":$(cat /tmp/display)"
# Windows are mapped once openbox has finished its start.
openbox --startup 'touch /tmp/window-manager' >/dev/null 2>&1 &
wait_until 60 test -e /tmp/window-manager || fail "openbox did not start"
home_of_person /tmp/bob
person /tmp/bob DISPLAY="$DISPLAY" dayspur >/tmp/window.log 2>&1 &
pid=$!
if ! window=$(wait_until 30 window_named '^Dayspur'); then
  fail "the window did not appear: $(cat /tmp/window.log)"
else
  take_focus "$window" && xdotool key alt+F4
  wait_until 10 process_ended "$pid" || fail "dayspur did not end when its window was closed"
  cmp -s /tmp/bob/.config/dayspur/dayspur.dat <(printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n') ||
    fail "closing the window did not write the defaults to ~/.config/dayspur/dayspur.dat"
  [[ $(stat -c '%a %u' /tmp/bob/.config/dayspur) == "700 65534" ]] ||
    fail "~/.config/dayspur is not the person's private folder: $(stat -c '%a %u' /tmp/bob/.config/dayspur)"
fi
kill $(jobs -p) 2>/dev/null || true

if (( failures > 0 )); then
  echo "$failures check(s) of the installed package failed" >&2
  exit 1
fi
echo "the package installs; dayspur runs as a person and keeps its settings in ~/.config/dayspur"
