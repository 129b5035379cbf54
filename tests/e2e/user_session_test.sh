#!/usr/bin/env bash
# Dayspur run as a person would, in a real window under Xvfb: start without a
# settings file, turn on advance reminders with 5 days, add two event files to
# the list with the real file dialog, close; the settings file then holds
# exactly that, and the next start with "test" reminds from both files.
# usage: user_session_test.sh <dayspur> <make_event_file>
set -euo pipefail
binary=$(realpath "$1")
make_event_file=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
  # The runs' subshells, and the program each of them waits for.
  end_session TERM "$work"
}
trap cleanup EXIT
# Says what went wrong and what was seen: each run's exit status and output,
# and the windows that were up.
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/run*.log; do
    [[ -f "$log" ]] || continue
    status=${log%.log}.status
    echo "--- $(basename "$log" .log), status $(cat "$status" 2>/dev/null || echo "none: still running"):" >&2
    cat "$log" >&2
  done
  echo "--- windows up: $(DISPLAY=${display:-} timeout 5 xdotool search --onlyvisible --name . getwindowname %@ \
    2>/dev/null | tr '\n' '|' || true)" >&2
  [[ -n "${SHOTS:-}" ]] && import -window root "$SHOTS/failure.png"
  exit 1
}

# The program and, beside it, its window part.
cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
today='1997-03-10 10:00:00'
# Two event files of one record each: Ann on today's day, Bob 5 days ahead.
"$make_event_file" "$work/ann.evt" Ann 1990-03-10
"$make_event_file" "$work/bob.evt" Bob 1980-03-15

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
# shellcheck source=SCRIPTDIR/../support/fixed_date.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixed_date.sh"
start_display "$work"
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
fixed_date_env "$today" || fail "no fixed date"

# No wait below is longer than these seconds; xdotool's --sync waits too.
limit=40
xdo() { timeout "$limit" xdotool "$@"; }

# start_run <name> [arguments...] starts ./dayspur on the fixed date in the
# background, its output in <name>.log and its exit status, whatever it is,
# in <name>.status.
start_run() {
  local name=$1
  shift
  (
    cd "$work"
    status=0
    at_date "$today" ./dayspur "$@" >"$work/$name.log" 2>&1 || status=$?
    echo "$status" >"$work/$name.status"
  ) &
}

# Waits for the run to end; fails if it runs on.
ended() { wait_until "$limit" test -f "$work/$1.status"; }  # name
find_window() { wait_until "$limit" window_named "$1"; }  # name pattern; prints the window's id
# Waits until a window is up and has the focus, so that keys reach it.
focused_window() {  # name pattern; prints the window's id
  local id
  id=$(find_window "$1") && take_focus "$id" && echo "$id"
}

start_run run1
window=$(focused_window '^Dayspur - 1 of 1$') || fail "the window did not appear or take the focus"
eval "$(xdo getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 68))
click() { xdo mousemove --window "$window" "$1" "$2" click 1; }
# Clicks the button at x y until the open dialog is up. A click soon after
# the dialog before it closed is at times lost; one that comes while the
# dialog is up goes nowhere, the window being held by it.
dialog_opened() {  # x y
  window_named '^Open Events$' >/dev/null && return 0
  click "$1" "$2"
  wait_until 2 window_named '^Open Events$' >/dev/null
}

# Reminder Options: the tab, the "Advance Reminders" box, then 5 in "Days before".
click 110 $((menu + 57))
click 20 $((menu + 11))
click 70 $((menu + 32))
xdo key ctrl+a BackSpace 5 Tab

# Files to Test: "Add..." twice, each time typing the path into the dialog.
click 210 $((menu + 57))
for file in ann.evt bob.evt; do
  wait_until "$limit" dialog_opened 434 $((menu + 23)) || fail "the open dialog did not appear"
  focused_window '^Open Events$' >/dev/null || fail "the open dialog did not take the focus"
  xdo type --delay 20 "$work/$file"
  xdo key Return
  wait_while "$limit" window_named '^Open Events$' >/dev/null || fail "the open dialog did not close"
  wait_until "$limit" window_active "$window" || fail "the window did not get the focus back from the dialog"
done

xdo windowactivate --sync "$window" key alt+F4 || true
ended run1 || fail "the window did not close"
[[ "$(cat "$work/run1.status")" == 0 ]] || fail "the first start ended with $(cat "$work/run1.status")"

expected=$(printf '\r\n5\r\n3\r\nT\r\nF\r\nT\r\n%s\r\n%s\r\n' "$work/ann.evt" "$work/bob.evt" | od -c)
actual=$(od -c "$work/dayspur.dat" 2>/dev/null || true)
[[ "$actual" == "$expected" ]] || fail "the settings file holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"

# The next start with "test": one box for each file's due event, then the end.
start_run run2 test
boxes=0
deadline=$((SECONDS + limit))
while [[ ! -f "$work/run2.status" ]]; do
  ((SECONDS < deadline)) || fail "the start with test still ran after $limit s, $boxes boxes answered"
  if box=$(window_named '^dayspur$'); then
    boxes=$((boxes + 1))
    xdo windowactivate --sync "$box" key Return 2>/dev/null || true
    wait_while "$limit" window_viewable "$box" || fail "box $boxes did not close"
  fi
  sleep 0.2
done
[[ "$(cat "$work/run2.status")" == 0 ]] || fail "the start with test ended with $(cat "$work/run2.status") after $boxes boxes"
[[ "$boxes" -eq 2 ]] || fail "the start with test showed $boxes boxes instead of 2"
[[ "$(od -c "$work/dayspur.dat")" == "$expected" ]] || fail "test changed the settings file"

# The same start in a terminal says what the boxes said.
out=$(cd "$work" && timeout "$limit" env -u DISPLAY "${fixed_date[@]}" ./dayspur test 2>&1) ||
  fail "the terminal run ended with $?: $out"
[[ "$out" == $'Ann (7)\nIt is 5 day(s) before Bob (17)' ]] || fail "the terminal run printed: $out"
# "hide": the reminders come as boxes, then the window starts as an icon; a
# close later writes the settings file as usual.
rm -f "$work/dayspur.dat"
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$work/dayspur.dat"
start_run run3 hide
box=$(find_window '^dayspur$') || fail "hide showed no reminder box"
xdo windowactivate --sync "$box" key Return || true
iconic_window() {  # prints the id of the window shown as an icon
  local id
  for id in $(xdo search --name '^Dayspur - 1 of 1$' 2>/dev/null); do
    timeout "$limit" xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && { echo "$id"; return 0; }
  done
  return 1
}
hidden=$(wait_until "$limit" iconic_window) || fail "hide did not start the window as an icon"
xdo windowmap --sync "$hidden" windowactivate --sync "$hidden" key alt+F4 || true
ended run3 || fail "the window started with hide did not close"
[[ "$(cat "$work/run3.status")" == 0 ]] || fail "the start with hide ended with $(cat "$work/run3.status")"
[[ "$(od -c "$work/dayspur.dat" 2>/dev/null)" == "$(printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" | od -c)" ]] \
  || fail "the close after hide wrote $(od -c "$work/dayspur.dat" 2>/dev/null)"
echo "PASS"
