#!/usr/bin/env bash
# "dayspur test --notify --once" on a display where no notification service
# answers: the reminder falls back to a box of the window part. Until the
# box has been shown the record only marks the reminder as the run's own, so
# a terminal start meanwhile leaves it to the run; a run killed while its
# box is up leaves it to the next start, and a box that was shown is
# recorded, so the start after it shows nothing.
# usage: once_boxes_test.sh <dayspur> <make_event_file>
set -euo pipefail
binary=$(realpath "$1")
make_event_file=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
  end_session KILL "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$work/dayspur.shown"; do
    [[ -e "$log" ]] && { echo "--- $(basename "$log"):" >&2; cat "$log" >&2; }
  done
  exit 1
}

cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
"$make_event_file" "$work/ann.evt" Ann 1990-03-10
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$work/dayspur.dat"
record=$work/dayspur.shown
shown_line="same 1990-03-10 $work/ann.evt Ann"

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
# shellcheck source=SCRIPTDIR/../support/fixed_date.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixed_date.sh"
start_display "$work"
export DISPLAY=$display
fixed_date_env '1997-03-10 12:00:00' || fail "no fixed date"

limit=20
xdo() { timeout "$limit" xdotool "$@"; }
# A bus address where nothing listens: no notification service answers.
no_bus=unix:path=$work/no-bus

# Starts a run on the display in the background; run_pid is the program's
# own process, which becomes the window part.
start_on_display() {  # name
  (cd "$work" && exec env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$display" \
    DBUS_SESSION_BUS_ADDRESS="$no_bus" "${fixed_date[@]}" ./dayspur test --notify --once) >"$work/$1.log" 2>&1 &
  run_pid=$!
}
box_up() { window_named '^dayspur$'; }
marked() { grep -q "^showing [0-9.]* $shown_line\$" "$record"; }
recorded() { grep -qx "$shown_line" "$record"; }
# A start in the terminal, without a display: its reminders as lines.
in_terminal() {
  (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" "${fixed_date[@]}" ./dayspur test --once)
}

start_on_display killed
box=$(wait_until "$limit" box_up) || fail "the first run showed no box"
marked || fail "the box's reminder is not marked as the run's while its box is up"
recorded && fail "the box's reminder was recorded as shown before the box was"
[[ -z "$(in_terminal)" ]] || fail "a terminal start showed the reminder that a live run's box is showing"
kill -9 "$run_pid"
wait "$run_pid" 2>/dev/null || true
wait_while "$limit" window_viewable "$box" || fail "the killed run's box did not go"
recorded && fail "the killed run's box was recorded as shown"

start_on_display shown
box=$(wait_until "$limit" box_up) || fail "the start after the killed run did not show its reminder"
recorded && fail "the reminder was recorded as shown before its box was"
xdo windowactivate --sync "$box" key Return
wait_until "$limit" process_ended "$run_pid" || fail "the run did not end once its box was answered"
wait "$run_pid" || fail "the run that showed the box ended with status $?"
recorded || fail "the box that was shown is not recorded"
marked && fail "the shown box's mark is still in the record"
[[ -z "$(in_terminal)" ]] || fail "a start after the shown box showed its reminder again"
echo "a fallback box is recorded once shown, and left to the next start when its run is killed"
