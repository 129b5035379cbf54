#!/usr/bin/env bash
# The daily timer and its service as systemd reads them: systemd-analyze
# verify takes both without a word, with the service starting the built
# program and the manual page it names at hand; the hour an override of the
# README's and the manual's example sets is one systemd reads. Where systemd
# cannot verify units at all (not installed, or a chroot without it), the test
# is skipped.
# usage: timer_test.sh <source dir> <the built dayspur> <the built manual page>
set -euo pipefail
source=$1
program=$2
manual=$3
skip=77

command -v systemd-analyze >/dev/null || { echo "no systemd-analyze here"; exit $skip; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units" "$work/man/man1" "$work/runtime"
chmod 700 "$work/runtime"
verify() {
  XDG_RUNTIME_DIR=$work/runtime MANPATH=$work/man systemd-analyze --user verify "$@" 2>&1
}

# A unit that is surely right tells whether systemd can verify anything here.
printf '[Service]\nType=oneshot\nExecStart=/bin/true\n' >"$work/units/probe.service"
if ! out=$(verify "$work/units/probe.service") || [[ -n "$out" ]]; then
  echo "systemd-analyze cannot verify units here: $out"
  exit $skip
fi
rm "$work/units/probe.service"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp "$source/packaging/dayspur.timer" "$work/units/"
sed "s|@CMAKE_INSTALL_FULL_BINDIR@/dayspur|$program|" "$source/packaging/dayspur.service.in" \
  >"$work/units/dayspur.service"
cp "$manual" "$work/man/man1/dayspur.1"
grep -q '@' "$work/units/dayspur.service" && fail "dayspur.service holds a name that is not replaced"
for unit in dayspur.timer dayspur.service; do
  out=$(verify "$work/units/$unit") || fail "systemd refuses $unit: $out"
  [[ -z "$out" ]] || fail "systemd has something to say about $unit: $out"
done

key() { sed -n "s/^$2=//p" "$work/units/$1"; }
[[ "$(key dayspur.timer OnCalendar)" == "*-*-* 08:00:00" ]] || fail "the timer does not run at eight"
[[ "$(key dayspur.timer Persistent)" == true ]] || fail "the timer does not catch up an eight o'clock missed"
[[ "$(key dayspur.service Type)" == oneshot ]] || fail "the service is no oneshot"
[[ "$(key dayspur.service ExecStart)" == "$program test --notify --once" ]] || fail "the service runs something else"
[[ "$(key dayspur.service ConditionEnvironment | tr '\n' ' ')" == "|DISPLAY |WAYLAND_DISPLAY " ]] ||
  fail "the service runs without a display"

# The override of the README's example, three lines, applied to the timer:
# the eight o'clock cleared and another hour set.
override=$(sed -n '/^    \[Timer\]$/,/^$/p' "$source/README.md" | sed 's/^    //')
[[ "$(grep -c . <<<"$override")" == 3 ]] || fail "the README shows no three-line override: $override"
mkdir -p "$work/units/dayspur.timer.d"
printf '%s\n' "$override" >"$work/units/dayspur.timer.d/override.conf"
hour=$(sed -n 's/^OnCalendar=\(..*\)$/\1/p' <<<"$override")
systemd-analyze calendar "$hour" >/dev/null || fail "systemd does not read the override's hour $hour"
cat "$work/units/dayspur.timer" "$work/units/dayspur.timer.d/override.conf" >"$work/units/overridden.timer"
sed -i 's/^Unit=.*//' "$work/units/overridden.timer"
echo "Unit=dayspur.service" >>"$work/units/overridden.timer"
out=$(verify "$work/units/overridden.timer" "$work/units/dayspur.service") || fail "systemd refuses the override: $out"
[[ -z "$out" ]] || fail "systemd has something to say about the override: $out"

(( failures == 0 )) || exit 1
echo "dayspur.timer and dayspur.service verified"
