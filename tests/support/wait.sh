# shellcheck shell=bash
# Sourced by the shell tests: they wait for what they need (a window mapped,
# a file written, a line printed, a process ended) up to a bound, never for a
# fixed time, so a busy machine is given as long as the bound and an idle one
# goes on at once.
#
# wait_until <seconds> <command> [arguments...] runs the command every tenth
#   of a second until it succeeds, and returns 1 when it has not done so
#   within <seconds> (a whole number); the command's output is passed on,
#   so  id=$(wait_until 20 window_named '^Dayspur$')  gives the window found.
# wait_while <seconds> <command> [arguments...] does the same until the
#   command fails:  wait_while 20 kill -0 "$pid" 2>/dev/null
#
# Input sent to one window needs no wait between its steps: the X server and
# the toolkit keep the order of the events, so a click is handled before the
# key sent after it. A test waits where a window must appear, go or take the
# focus, which input sent meanwhile would miss.

wait_until() {
  local end=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    ((${EPOCHREALTIME/./} < end)) || return 1
    sleep 0.1
  done
}

wait_while() {
  local limit=$1
  shift
  wait_until "$limit" _wait_not "$@"
}

_wait_not() { ! "$@"; }

# The conditions of the X tests; xdotool is given a bound of its own, since a
# server that stops answering would keep it waiting.

# window_named <pattern>: prints the id of a visible window whose name
# matches, and fails when there is none.
window_named() {
  local id
  id=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
  [[ -n "$id" ]] && echo "$id"
}

# window_viewable <id>: the window is mapped and not gone.
window_viewable() {
  timeout 10 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# window_active <id>: the window manager has given the window the focus, so
# keys sent now reach it.
window_active() {
  [[ "$(timeout 10 xdotool getactivewindow 2>/dev/null)" == "$1" ]]
}

# take_focus <id>: asks the window manager to give the window the focus and
# waits, up to twenty seconds, until it has.
take_focus() {
  timeout 20 xdotool windowactivate --sync "$1" >/dev/null 2>&1 && window_active "$1"
}

# process_ended <pid>: the process is gone (a child of the shell may be left
# for its wait).
process_ended() {
  ! kill -0 "$1" 2>/dev/null
}
