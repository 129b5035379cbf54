#!/usr/bin/env bash
# Starts a headless Wayland compositor (weston) on a socket of its own in a
# private runtime folder and runs the Wayland window test on it. Where weston
# cannot start here the test is skipped (exit 77), saying why; a missing Qt
# Wayland platform fails it.
# usage: wayland_test.sh <wayland_test program>
set -euo pipefail
program=$1
work=$(mktemp -d)
chmod 700 "$work"
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
skip() { echo "SKIP: $*" >&2; exit 77; }

command -v weston >/dev/null || skip "weston is not installed"
[[ -n "$(compgen -G '/usr/lib/*/libweston-*/headless-backend.so')" ]] || skip "weston has no headless backend"
socket=dayspur-test-$$
XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
  --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston=$!
# shellcheck source=SCRIPTDIR/../support/wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait.sh"
# Up, or gone: a weston that cannot start here ends at once.
weston_answered() { [[ -S "$work/$socket" ]] || process_ended "$weston"; }
wait_until 10 weston_answered || true
[[ -S "$work/$socket" ]] || skip "weston did not start: $(tail -n 5 "$work/weston.log" | tr '\n' ' ')"

# Under the sanitizers, leaks are checked here too. Mesa's EGL, which Qt's
# Wayland platform loads, keeps what its driver allocated once, and unloads
# the driver before the check, so only the stack through Mesa's EGL names
# whose it is (tests/sanitize/leaks.supp); the driver keeps no frame
# pointers, which the sanitizer's quick unwinding needs to reach that far.
[[ -n "${ASAN_OPTIONS:-}" ]] && export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"

# The compositor has no seat, and Qt's Wayland text input then fails on the
# first key a test sends (no person could type there at all), so Qt's input
# methods are left out.
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none \
  "$program"
