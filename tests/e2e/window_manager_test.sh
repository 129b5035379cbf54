#!/usr/bin/env bash
# The window under a real window manager (Xvfb with openbox), where a box
# hands the focus back only after it has closed, and the session's end comes
# as a signal:
# - a date refused in a box, then Escape: the date from before comes back, and
#   the field, and then the window, can be left;
# - SIGTERM to a window whose list of files was changed: the settings file
#   holds the new list byte for byte, and the event file with unsaved typing
#   is left as it was;
# - at the desktop's scale of Xft.dpi 192 the whole window is twice as large.
# usage: window_manager_test.sh <dayspur> <make_event_file>
set -euo pipefail
binary=$(realpath "$1")
make_event_file=$(realpath "$2")
work=$(mktemp -d)
cleanup() {
  end_session TERM "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/run*.log; do
    [[ -f "$log" ]] || continue
    echo "--- $(basename "$log" .log), status $(cat "${log%.log}.status" 2>/dev/null || echo "none: still running"):" >&2
    cat "$log" >&2
  done
  echo "--- windows up: $(DISPLAY=${display:-} timeout 5 xdotool search --onlyvisible --name . getwindowname %@ \
    2>/dev/null | tr '\n' '|' || true)" >&2
  exit 1
}

cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
today='1997-03-10 10:00:00'
"$make_event_file" "$work/one.evt" one 2026-12-24
"$make_event_file" "$work/listed.evt" listed 1980-01-01
cp "$work/one.evt" "$work/one.evt.before"

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
# shellcheck source=SCRIPTDIR/../support/fixed_date.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixed_date.sh"
# One semaphore and counter for all the runs below, made here and removed at
# the end.
fixed_date_env "$today" || fail "no fixed date"
start_display "$work"
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

limit=20
xdo() { timeout "$limit" xdotool "$@"; }

start_run() {  # name [arguments...]
  local name=$1
  shift
  (
    cd "$work"
    status=0
    at_date "$today" ./dayspur "$@" >"$work/$name.log" 2>&1 || status=$?
    echo "$status" >"$work/$name.status"
  ) &
}

ended() { wait_until "$limit" test -f "$work/$1.status"; }  # name
find_window() { wait_until "$limit" window_named "$1"; }  # name pattern; prints the window's id
focused_window() {  # name pattern; prints the window's id once it has the focus
  local id
  id=$(find_window "$1") && take_focus "$id" && echo "$id"
}
box_beside() {  # window; prints the id of another window named Dayspur, a box
  local id
  id=$(xdo search --onlyvisible --name '^Dayspur$' 2>/dev/null | grep -vx "$1" | head -n 1) || true
  [[ -n "$id" ]] && echo "$id"
}
width_is() {  # window, pixels
  eval "$(xdo getwindowgeometry --shell "$1")"
  [[ "$WIDTH" == "$2" ]]
}

settings() { printf '%s\r\n3\r\n3\r\nF\r\nF\r\nT\r\n' "$work/one.evt"; }

# A refused date, then Escape.
settings >"$work/dayspur.dat"
start_run run1
window=$(focused_window '^Dayspur$') || fail "the window did not appear or take the focus"
xdo key --delay 50 Tab 2 slash 3 0 slash 2 0 2 0 Tab
box=$(wait_until "$limit" box_beside "$window") || fail "the refused date showed no box"
xdo windowactivate --sync "$box" key Return
wait_while "$limit" window_viewable "$box" || fail "the box did not close"
# The window manager hands the focus back to the window by itself.
wait_until "$limit" window_active "$window" || fail "the window did not get the focus back from the box"
# Escape brings the date from before back, and then the field can be left:
# the Tab shows no box, so the close asked for after it ends the program. A
# box would hold the window, which takes no close while a box is open.
xdo key Escape Tab alt+F4
if ! ended run1; then
  box_beside "$window" >/dev/null && fail "after Escape the field could not be left: the box came again"
  fail "the window did not close after Escape"
fi
[[ "$(cat "$work/run1.status")" == 0 ]] || fail "the first start ended with $(cat "$work/run1.status")"
cmp -s "$work/one.evt" "$work/one.evt.before" || fail "the event file changed"

# SIGTERM to a window with a changed list and unsaved typing.
settings >"$work/dayspur.dat"
start_run run2
window=$(focused_window '^Dayspur$') || fail "the second window did not appear or take the focus"
eval "$(xdo getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 68))
click() { xdo mousemove --window "$window" "$1" "$2" click 1; }
xdo key --delay 20 ctrl+a u n s a v e d Tab
click 210 $((menu + 57))
click 434 $((menu + 23))
focused_window '^Open Events$' >/dev/null || fail "the open dialog did not appear or take the focus"
xdo type --delay 20 "$work/listed.evt"
xdo key Return
wait_while "$limit" window_named '^Open Events$' >/dev/null || fail "the open dialog did not close"
pid=$(xdo getwindowpid "$window") || fail "the window names no process"
kill -TERM "$pid"
ended run2 || fail "SIGTERM did not end the window"
[[ "$(cat "$work/run2.status")" == 0 ]] || fail "the window ended with $(cat "$work/run2.status") at SIGTERM"
expected=$(printf '%s\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/one.evt" "$work/listed.evt" | od -c)
actual=$(od -c "$work/dayspur.dat")
[[ "$actual" == "$expected" ]] || fail "after SIGTERM the settings file holds"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"
cmp -s "$work/one.evt" "$work/one.evt.before" || fail "SIGTERM wrote the event file without a Yes"

# The desktop's scale, as a desktop sets it for its programs.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
start_run run3
window=$(find_window '^Dayspur$') || fail "the window did not appear at Xft.dpi 192"
wait_until "$limit" width_is "$window" 994 ||
  fail "at Xft.dpi 192 the window is $(xdo getwindowgeometry "$window" | grep -o '[0-9]*x[0-9]*') pixels, not 994 wide"
kill -TERM "$(xdo getwindowpid "$window")"
ended run3 || fail "the scaled window did not end"
echo "PASS"
