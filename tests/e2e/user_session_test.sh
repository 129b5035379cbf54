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
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work"/run*.log >&2 2>/dev/null || true
  [[ -n "${SHOTS:-}" ]] && import -window root "$SHOTS/failure.png"
  exit 1
}

cp "$binary" "$work/dayspur"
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

# Waits up to ten seconds for the process to end; fails if it runs on.
ended() {
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

find_window() {  # name pattern; prints the visible window's id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

(cd "$work" && at_date "$today" ./dayspur >"$work/run1.log" 2>&1) &
run1=$!
window=$(find_window '^Dayspur - 1 of 1$') || fail "the window did not appear"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 68))
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }

# Reminder Options: the tab, the "Advance Reminders" box, then 5 in "Days before".
click 110 $((menu + 57))
click 20 $((menu + 11))
click 70 $((menu + 32))
xdotool key ctrl+a BackSpace 5 Tab
sleep 0.3

# Files to Test: "Add..." twice, each time typing the path into the dialog.
click 210 $((menu + 57))
for file in ann.evt bob.evt; do
  click 434 $((menu + 23))
  dialog=$(find_window '^Open Events$') || fail "the open dialog did not appear"
  sleep 0.5
  xdotool type --delay 20 "$work/$file"
  xdotool key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Open Events$' >/dev/null 2>&1 || break; sleep 0.1; done
  sleep 0.3
done

xdotool windowactivate --sync "$window" key alt+F4
ended "$run1" || fail "the window did not close"

expected=$(printf '\r\n5\r\n3\r\nT\r\nF\r\nT\r\n%s\r\n%s\r\n' "$work/ann.evt" "$work/bob.evt" | od -c)
actual=$(od -c "$work/dayspur.dat" 2>/dev/null || true)
[[ "$actual" == "$expected" ]] || fail "the settings file holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"

# The next start with "test": one box for each file's due event, then the end.
(cd "$work" && at_date "$today" ./dayspur test >"$work/run2.log" 2>&1; echo $? >"$work/run2.status") &
boxes=0
while [[ ! -f "$work/run2.status" ]]; do
  if box=$(xdotool search --onlyvisible --name '^dayspur$' 2>/dev/null | head -n 1) && [[ -n "$box" ]]; then
    boxes=$((boxes + 1))
    xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    for _ in $(seq 50); do xdotool search --onlyvisible --name '^dayspur$' >/dev/null 2>&1 || break; sleep 0.1; done
  fi
  sleep 0.2
done
[[ "$boxes" -eq 2 ]] || fail "the start with test showed $boxes boxes instead of 2"
[[ "$(cat "$work/run2.status")" == 0 ]] || fail "the start with test ended with $(cat "$work/run2.status")"
[[ "$(od -c "$work/dayspur.dat")" == "$expected" ]] || fail "test changed the settings file"

# The same start in a terminal says what the boxes said.
out=$(cd "$work" && env -u DISPLAY "${fixed_date[@]}" ./dayspur test)
[[ "$out" == $'Ann (7)\nIt is 5 day(s) before Bob (17)' ]] || fail "the terminal run printed: $out"
# "hide": the reminders come as boxes, then the window starts as an icon; a
# close later writes the settings file as usual.
rm -f "$work/dayspur.dat"
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$work/dayspur.dat"
(cd "$work" && at_date "$today" ./dayspur hide >"$work/run3.log" 2>&1) &
run3=$!
box=$(find_window '^dayspur$') || fail "hide showed no reminder box"
xdotool windowactivate --sync "$box" key Return
hidden=""
for _ in $(seq 100); do
  for id in $(xdotool search --name '^Dayspur - 1 of 1$' 2>/dev/null); do
    xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic' && hidden=$id
  done
  [[ -n "$hidden" ]] && break
  sleep 0.1
done
[[ -n "$hidden" ]] || fail "hide did not start the window as an icon"
xdotool windowmap --sync "$hidden" windowactivate --sync "$hidden" key alt+F4
ended "$run3" || fail "the window started with hide did not close"
[[ "$(od -c "$work/dayspur.dat" 2>/dev/null)" == "$(printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" | od -c)" ]] \
  || fail "the close after hide wrote $(od -c "$work/dayspur.dat" 2>/dev/null)"
echo "PASS"
