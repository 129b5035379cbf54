#!/usr/bin/env bash
# A window start on a session bus that does not answer (its daemon stopped
# with SIGSTOP: it takes connections and answers none) still shows its
# window within a few seconds, and with --notify shows the start's reminders
# in boxes instead, with one note on standard error.
# usage: silent_bus_test.sh <dayspur> <make_event_file>
set -euo pipefail
binary=$(realpath "$1")
make_event_file=$(realpath "$2")
work=$(mktemp -d)
bus_pid=
cleanup() {
  [[ -n "$bus_pid" ]] && kill -CONT "$bus_pid" 2>/dev/null
  end_session KILL "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $(basename "$log"):" >&2; cat "$log" >&2; done
  exit 1
}

cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
"$make_event_file" "$work/ann.evt" Ann 1990-03-10

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
# shellcheck source=SCRIPTDIR/../support/fixed_date.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixed_date.sh"
start_display "$work"
fixed_date_env '1997-03-10 12:00:00' || fail "no fixed date"

cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$work/bus.conf" --print-address=3 --nofork --nopidfile 3>"$work/address" \
  >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_until 10 test -s "$work/address"
address=$(head -n 1 "$work/address")
[[ -n "$address" ]] || fail "dbus-daemon gave no address"
kill -STOP "$bus_pid"

# No wait below is longer than these seconds.
limit=15
# Closes one window of the program and waits for it to go; succeeds once the
# program has ended.
closed_one() {  # pid
  local window
  process_ended "$1" && return 0
  window=$(window_named '^(Dayspur|dayspur)') || return 1
  timeout "$limit" xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  wait_while "$limit" window_viewable "$window"
  process_ended "$1"
}
# Starts the program as a person would on that bus and waits for a window
# whose name matches; closes every window it shows until it ends.
start_and_find() {  # name pattern arguments...
  local name=$1 pattern=$2 pid
  shift 2
  (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS="$address" "${fixed_date[@]}" timeout -k 5 $((limit * 2)) ./dayspur "$@") \
    >"$work/$name.log" 2>&1 &
  pid=$!
  DISPLAY=$display wait_until "$limit" window_named "$pattern" >/dev/null ||
    fail "$name: no window named $pattern within $limit s"
  DISPLAY=$display wait_until $((limit * 2)) closed_one "$pid" || true
  kill -0 "$pid" 2>/dev/null && fail "$name: the program did not end when its windows were closed"
  wait "$pid" || true
}

printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n' >"$work/dayspur.dat"
start_and_find plain '^Dayspur'

printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$work/dayspur.dat"
start_and_find notify '^dayspur$' --notify
grep -q "^dayspur: no desktop notification service answers (the session bus does not answer); the reminders are shown in boxes.$" \
  "$work/notify.log" || fail "--notify did not say why the reminders are boxes"
echo "a window start on a bus that does not answer shows its window and its boxes"
