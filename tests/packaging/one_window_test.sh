#!/usr/bin/env bash
# One window for each settings file, with the installed program under Xvfb:
#   - on a private session bus, a second start brings the open window back
#     from an icon and ends with 0, and a start with an event file has the
#     open window open it and ends with 0; neither writes the settings file,
#     which the one close then writes once, with the change made in the
#     window and the file opened;
#   - with no bus, a second start while the window is open shows the box
#     "Dayspur is already running." and ends with 1;
#   - a lock file left behind by a window that is gone stops no start;
#   - a bus that knows the installed D-Bus service starts the program when
#     the launcher's Open asks for its name, and the window opens the file.
# usage: one_window_test.sh <install prefix> <make_event_file>
set -euo pipefail
prefix=$1
make_event_file=$(realpath "$2")
installed=$prefix/bin/dayspur

work=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tail -n 20 "$work"/*.log >&2 2>/dev/null || true
  exit 1
}
[[ -x "$installed" ]] || fail "$installed is not installed"

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
start_display "$work"
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Starts a session bus of the test's own in a folder of its own, with the
# given extra configuration and environment (for the programs it starts), as
# a job of this shell; sets address.
start_bus() {  # folder, extra configuration, environment words...
  local folder=$1 extra=$2
  shift 2
  mkdir -p "$folder"
  cat >"$folder/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$folder</listen>
  <auth>EXTERNAL</auth>
  $extra
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  env "$@" dbus-daemon --config-file="$folder/bus.conf" --print-address=5 --nofork --nopidfile 5>"$folder/address" \
    >/dev/null 2>"$work/$(basename "$folder").log" &
  wait_until 10 test -s "$folder/address" || true
  address=$(head -n 1 "$folder/address")
  [[ -n "$address" ]] || fail "dbus-daemon did not start in $folder"
}
# Nothing is started on demand on this one.
start_bus "$work/bus" ""
bus=$address

"$make_event_file" "$work/bob.evt" Bob 1980-06-15
mkdir -p "$work/home"
mkdir -m 700 "$work/runtime"
settings=$work/home/config/dayspur/dayspur.dat

# Starts the installed program in the background on the given bus, leaving
# its pid in started.
start() {  # bus address, log name, arguments...
  local address=$1 log=$2
  shift 2
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" DISPLAY="$display" \
    XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="$address" "$installed" "$@" >"$work/$log.log" 2>&1 &
  started=$!
}
find_window() { wait_until 30 window_named "$1"; }  # name pattern; prints the window's id
# Waits up to twenty seconds for the process to end and gives its status.
status_of() {  # pid
  wait_until 20 process_ended "$1" || return 255
  local status=0
  wait "$1" || status=$?
  return $status
}
# Asks the window to close once it has the focus; succeeds when the program
# has ended within two seconds of that.
asked_to_close() {  # window, pid
  take_focus "$1" && xdotool key alt+F4 2>/dev/null
  wait_until 2 process_ended "$2"
}
close_window() {  # window, pid
  wait_until 20 asked_to_close "$1" "$2" || fail "the window did not close"
  status_of "$2" || fail "the window ended with status $?"
}

# The first window, and a change in it: advance reminders on.
start "$bus" first
first=$started
window=$(find_window '^Dayspur - 1 of 1$') || fail "the first window did not appear"
take_focus "$window" || fail "the first window did not take the focus"
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$((HEIGHT - 68))
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
click 110 $((menu + 57))
click 20 $((menu + 11))

# A second start while the window is an icon: the window comes back.
xdotool windowminimize --sync "$window"
start "$bus" second
status_of "$started" || fail "the second start ended with status $?, not 0"
find_window '^Dayspur - 1 of 1$' >/dev/null || fail "the second start did not bring the window back"
[[ -s "$work/second.log" ]] && fail "the second start wrote: $(cat "$work/second.log")"

# A start with an event file: the open window opens it.
start "$bus" third "$work/bob.evt"
status_of "$started" || fail "the start with a file ended with status $?, not 0"
find_window '^Dayspur - 1 of 1 - bob\.evt$' >/dev/null || fail "the open window did not open bob.evt"
[[ -e "$settings" ]] && fail "a start that handed over wrote the settings file"
(( $(xdotool search --onlyvisible --name '^Dayspur' | wc -l) == 1 )) || fail "more than one window is open"

close_window "$window" "$first"
cmp -s "$settings" <(printf '%s\r\n3\r\n3\r\nT\r\nF\r\nT\r\n' "$work/bob.evt") ||
  fail "the settings file does not hold both changes: $(od -c "$settings" | head)"

# No bus: the second start cannot reach the window and says so.
nobus=unix:path=$work/no-bus
rm "$settings"
start "$nobus" alone
alone=$started
window=$(find_window '^Dayspur - 1 of 1$') || fail "the window without a bus did not appear"
start "$nobus" refused
box=$(find_window '^Dayspur$') || fail "the second start without a bus showed no box"
take_focus "$box" || fail "the box did not take the focus"
xdotool key Return
set +e
status_of "$started"
status=$?
set -e
(( status == 1 )) || fail "the second start without a bus ended with status $status, not 1"
close_window "$window" "$alone"

# The lock file stays behind the closed window, and a start is not stopped
# by it; "test" takes no lock while a window is open.
[[ -e "$settings.lock" ]] || fail "no lock file beside the settings file"
start "$nobus" again
again=$started
window=$(find_window '^Dayspur - 1 of 1$') || fail "a lock left behind stopped the next start"
start "$nobus" test test
status_of "$started" || fail "\"dayspur test\" beside an open window ended with status $?"
close_window "$window" "$again"

# The desktop's launcher asks the bus for the application id: the bus starts
# the program from the installed D-Bus service, which takes its name before
# the start-up work, and the file reaches the window.
start_bus "$work/activating" "<servicedir>$prefix/share/dbus-1/services</servicedir>" \
  -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" DISPLAY="$display" \
  XDG_RUNTIME_DIR="$work/runtime"
activating=$address
gdbus call --address "$activating" --dest org.dayspur.dayspur --object-path /org/dayspur/dayspur \
  --method org.freedesktop.Application.Open "['file://$work/bob.evt']" "{}" >"$work/activate.log" 2>&1 ||
  fail "the bus did not start the program for its name"
window=$(find_window '^Dayspur - 1 of 1 - bob\.evt$') || fail "the program the bus started did not open bob.evt"
take_focus "$window" && xdotool key alt+F4
wait_while 10 window_named '^Dayspur' >/dev/null || fail "the program the bus started did not close"
echo "one window for each settings file"
