# shellcheck shell=bash
# Sourced by the shell tests that need a real X display.
# start_display <folder>: starts Xvfb on a free display number, noted in
# <folder>/display, with openbox as its window manager, and sets display to
# ":N". Any local client may connect, also a test's unprivileged person. Both
# are background jobs of the caller, whose cleanup ends them; the caller's
# fail reports a display that does not come up.
start_display() {
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -ac 4>"$1/display" >/dev/null 2>&1 &
  for _ in $(seq 300); do [[ -s "$1/display" ]] && break; sleep 0.1; done
  [[ -s "$1/display" ]] || fail "Xvfb did not start"
  display=":$(cat "$1/display")"
  DISPLAY=$display openbox >/dev/null 2>&1 &
  sleep 0.5
}
