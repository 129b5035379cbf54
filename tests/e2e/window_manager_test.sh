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
  for job in $(jobs -p); do
    { ps -o pid= --ppid "$job"; echo "$job"; } | xargs -r kill 2>/dev/null || true
  done
  wait 2>/dev/null || true
  declare -F fixed_date_remove >/dev/null && fixed_date_remove
  rm -rf "$work"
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

ended() {  # name
  for _ in $(seq $((limit * 10))); do [[ -f "$work/$1.status" ]] && return 0; sleep 0.1; done
  return 1
}

find_window() {  # name pattern; prints the visible window's id
  for _ in $(seq $((limit * 10))); do
    id=$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

gone() {  # name pattern: waits until no such window is up
  for _ in $(seq $((limit * 10))); do
    xdo search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

settings() { printf '%s\r\n3\r\n3\r\nF\r\nF\r\nT\r\n' "$work/one.evt"; }

# A refused date, then Escape.
settings >"$work/dayspur.dat"
start_run run1
window=$(find_window '^Dayspur$') || fail "the window did not appear"
xdo windowactivate --sync "$window"
sleep 0.5
xdo key --delay 50 Tab 2 slash 3 0 slash 2 0 2 0 Tab
box=""
for _ in $(seq $((limit * 10))); do
  box=$(xdo search --onlyvisible --name '^Dayspur$' 2>/dev/null | grep -vx "$window" | head -n 1 || true)
  [[ -n "$box" ]] && break
  sleep 0.1
done
[[ -n "$box" ]] || fail "the refused date showed no box"
xdo windowactivate --sync "$box" key Return
for _ in $(seq $((limit * 10))); do
  [[ -z "$(xdo search --onlyvisible --name '^Dayspur$' 2>/dev/null | grep -vx "$window" || true)" ]] && break
  sleep 0.1
done
# The window manager hands the activation back to the window by itself.
sleep 1
xdo key Escape
sleep 0.3
xdo key Tab
sleep 1
[[ -z "$(xdo search --onlyvisible --name '^Dayspur$' 2>/dev/null | grep -vx "$window" || true)" ]] \
  || fail "after Escape the field could not be left: the box came again"
xdo windowactivate --sync "$window" key alt+F4 || true
ended run1 || fail "the window did not close after Escape"
[[ "$(cat "$work/run1.status")" == 0 ]] || fail "the first start ended with $(cat "$work/run1.status")"
cmp -s "$work/one.evt" "$work/one.evt.before" || fail "the event file changed"

# SIGTERM to a window with a changed list and unsaved typing.
settings >"$work/dayspur.dat"
start_run run2
window=$(find_window '^Dayspur$') || fail "the second window did not appear"
xdo windowactivate --sync "$window"
sleep 0.5
eval "$(xdo getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 68))
click() { xdo mousemove --window "$window" "$1" "$2" click 1; sleep 0.3; }
xdo key --delay 20 ctrl+a u n s a v e d Tab
click 210 $((menu + 57))
click 434 $((menu + 23))
find_window '^Open Events$' >/dev/null || fail "the open dialog did not appear"
sleep 0.5
xdo type --delay 20 "$work/listed.evt"
xdo key Return
gone '^Open Events$' || fail "the open dialog did not close"
sleep 0.3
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
sleep 0.5
eval "$(xdo getwindowgeometry --shell "$window")"
[[ "$WIDTH" == 994 ]] || fail "at Xft.dpi 192 the window is $WIDTH pixels wide instead of 994"
kill -TERM "$(xdo getwindowpid "$window")"
ended run3 || fail "the scaled window did not end"
echo "PASS"
