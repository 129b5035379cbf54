# shellcheck shell=bash
# Sourced by the shell tests that need a real X display.
# start_display <folder>: starts Xvfb on a free display number, noted in
# <folder>/display, with openbox as its window manager, and sets display to
# ":N" once openbox manages the windows mapped there. Any local client may
# connect, also a test's unprivileged person. Both are background jobs of the
# caller, whose cleanup ends them; the caller's fail reports a display or a
# window manager that does not come up. It brings the waits of wait.sh.
# shellcheck source=SCRIPTDIR/wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
start_display() {
  Xvfb -displayfd 4 -screen 0 1024x768x24 -nolisten tcp -ac 4>"$1/display" >/dev/null 2>&1 &
  wait_until 30 test -s "$1/display" || fail "Xvfb did not start"
  display=":$(cat "$1/display")"
  # A window mapped while openbox is still starting may never be shown: its
  # map request goes to openbox, which is not yet answering them, and is
  # lost. On a busy machine no fixed pause is long enough for its start, so
  # the tests go on once it runs the command given it at the end of its start.
  rm -f "$1/window-manager"
  DISPLAY=$display openbox --startup "touch '$1/window-manager'" >/dev/null 2>&1 &
  wait_until 60 test -e "$1/window-manager" || fail "openbox did not start"
}

# What a shell test leaves when it ends, from its EXIT trap: each background
# job and the program it waits for ended with the signal given (TERM when
# none, KILL for a program stopped on purpose), the fixed date's files and
# the test's folder removed.
end_session() {
  local signal=${1:-TERM} folder=$2 job
  for job in $(jobs -p); do
    { ps -o pid= --ppid "$job"; echo "$job"; } | xargs -r kill -"$signal" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  declare -F fixed_date_remove >/dev/null && fixed_date_remove
  rm -rf "$folder"
}
