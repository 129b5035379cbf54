#!/usr/bin/env bash
# The installed program keeps one settings file for each person. A second
# build of Dayspur is configured for an install prefix of its own and installed
# there, without DESTDIR, so the program run is the installed one; it is run
# as an unprivileged person, who may not write the prefix's bin folder:
#   - with XDG_CONFIG_HOME set, the first close of the window makes
#     $XDG_CONFIG_HOME/dayspur/ with mode 0700 and writes dayspur.dat there;
#   - with XDG_CONFIG_HOME unset, the same happens in ~/.config/dayspur/;
#   - "dayspur test" in a terminal reads the file there, and with --once keeps
#     its record of reminders shown in ~/.local/state/dayspur/ (or under
#     XDG_STATE_HOME), a copy in dayspur.shown beside its settings;
#   - a copy of the installed program run from elsewhere reads and writes
#     dayspur.dat beside itself and leaves the person's file alone;
#   - the person's settings folder is theirs alone: one open to others is made
#     private, one of someone else's (or a link to one) and a settings file or
#     link of someone else's are neither read nor written;
#   - a save keeps another person's shared file theirs, writing it in place,
#     and removes a scratch file that a killed save left;
#   - the installed program speaks the person's language from the catalogues
#     in share/locale, and English under C.
# usage: installed_settings_test.sh <source dir> <build dir> <install prefix> <make_event_file>
set -euo pipefail
source_dir=$(realpath "$1")
build=$2
prefix=$3
make_event_file=$(realpath "$4")

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  declare -F fixed_date_remove >/dev/null && fixed_date_remove
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tail -n 20 "$work"/*.log >&2 2>/dev/null || true
  exit 1
}

# CMAKE_ARGS carries the flags of the build being tested (warnings as errors in CI).
# shellcheck disable=SC2086
cmake -S "$source_dir" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" -DDAYSPUR_TESTS=OFF \
  -DDAYSPUR_BENCH=OFF ${CMAKE_ARGS:-} >"$work/configure.log" 2>&1 || fail "the build does not configure"
cmake --build "$build" -j 4 >"$work/build.log" 2>&1 || fail "the build fails"
rm -rf "$prefix"
cmake --install "$build" >"$work/install.log" 2>&1 || fail "the install fails"
installed=$prefix/bin/dayspur
[[ -x "$installed" ]] || fail "$installed is not installed"

first_help_line() {  # locale
  env -i PATH=/usr/bin:/bin HOME=/tmp LANG="$1" "$installed" --help | sed -n 1p
}
[[ "$(first_help_line de_DE.UTF-8)" == "Aufruf: dayspur "* ]] || fail "the installed program speaks no German"
[[ "$(first_help_line C)" == "Usage: dayspur "* ]] || fail "the installed program speaks no English under C"

# Root runs the program as "nobody", for whom permission bits count.
as_person=()
if [[ $(id -u) -eq 0 ]]; then
  as_person=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
person_folder() {  # makes a folder that the person owns
  mkdir -p "$1"
  [[ $(id -u) -eq 0 ]] && chown 65534:65534 "$1"
  return 0
}

# Two event files of one record each.
"$make_event_file" "$work/ann.evt" Ann 1990-03-10
"$make_event_file" "$work/bob.evt" Bob 1980-03-10
# The person may write the event files, as a person's own files are.
chmod 666 "$work"/*.evt
defaults=$'\r\n3\r\n3\r\nF\r\nF\r\nT\r\n'

# shellcheck source=SCRIPTDIR/../support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/display.sh"
start_display "$work"
# shellcheck source=SCRIPTDIR/../support/fixed_date.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/fixed_date.sh"
fixed_date_env '1997-03-10 12:00:00' || fail "no fixed date"

# Prints the id of the program's window, or "ended" when the program ended
# without one.
window_or_end() {  # pid
  window_named '^Dayspur' && return 0
  process_ended "$1" && echo ended
}
# Asks the window to close once it has the focus; succeeds when the program
# has ended within two seconds of that. On a busy machine the window may take
# the key only once it is fully up, so a test asks again while it runs.
asked_to_close() {  # window, pid
  take_focus "$1" && xdotool key alt+F4 2>/dev/null
  wait_until 2 process_ended "$2"
}
# Starts the program in a window as the person, with the given environment,
# and closes the window as a person would, which writes the settings.
open_and_close() {  # program, environment...
  local program=$1 pid window=
  shift
  "${as_person[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$display" "$@" "$program" >"$work/window.log" 2>&1 &
  pid=$!
  # A busy machine may take long to show a window: a minute at most, and a
  # program that ended instead says how.
  window=$(DISPLAY=$display wait_until 60 window_or_end "$pid") ||
    fail "the window of $program did not appear within a minute; windows up:" \
      "$(DISPLAY=$display timeout 10 xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ' ')"
  if [[ "$window" == ended ]]; then
    local status=0
    wait "$pid" || status=$?
    fail "$program ended with status $status before its window appeared: $(cat "$work/window.log")"
  fi
  DISPLAY=$display wait_until 30 asked_to_close "$window" "$pid" ||
    fail "$program did not end when its window was closed; windows up:" \
      "$(DISPLAY=$display xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' ' ')"
  wait "$pid" || fail "$program ended with status $?"
}

mode() { stat -c %a "$1"; }
holds() { [[ -f "$1" ]] && cmp -s "$1" <(printf '%s' "$2"); }  # file, its bytes

# XDG_CONFIG_HOME set: its folder is made too.
person_folder "$work/home1"
open_and_close "$installed" HOME="$work/home1" XDG_CONFIG_HOME="$work/home1/config"
holds "$work/home1/config/dayspur/dayspur.dat" "$defaults" ||
  fail "the first close did not write the defaults to \$XDG_CONFIG_HOME/dayspur/dayspur.dat"
[[ $(mode "$work/home1/config/dayspur") == 700 ]] || fail "\$XDG_CONFIG_HOME/dayspur is not private"
[[ $(mode "$work/home1/config") == 700 ]] || fail "\$XDG_CONFIG_HOME is not private"
[[ ! -e "$work/home1/.config" ]] || fail "~/.config was made although XDG_CONFIG_HOME is set"

# XDG_CONFIG_HOME unset: ~/.config/dayspur.
person_folder "$work/home2"
open_and_close "$installed" HOME="$work/home2"
personal=$work/home2/.config/dayspur/dayspur.dat
holds "$personal" "$defaults" ||
  fail "the first close did not write the defaults to ~/.config/dayspur/dayspur.dat"
[[ $(mode "$work/home2/.config/dayspur") == 700 ]] || fail "~/.config/dayspur is not private"
[[ -z "$(ls "$prefix/bin")" || "$(ls "$prefix/bin")" == dayspur ]] ||
  fail "the installed program wrote beside itself: $(ls "$prefix/bin")"

# The installed program's terminal test reads the person's file.
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$personal"
out=$(timeout 30 "${as_person[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home2" \
  "${fixed_date[@]}" "$installed" test 2>"$work/test.log") || fail "dayspur test ended with $?: $out $(cat "$work/test.log")"
[[ "$out" == "Ann (7)" ]] || fail "dayspur test printed \"$out\", not the reminder of the person's listed file"

# With --once the installed program keeps its record of reminders shown with
# the person's state, ~/.local/state/dayspur/shown or under XDG_STATE_HOME.
once_test() {  # program, environment...
  local program=$1
  shift
  timeout 30 "${as_person[@]}" env -i PATH=/usr/bin:/bin "$@" "${fixed_date[@]}" "$program" test --once \
    2>"$work/test.log" || fail "$program test --once ended with $?: $(cat "$work/test.log")"
}
for state in "" "$work/home2/state"; do
  out=$(once_test "$installed" HOME="$work/home2" ${state:+XDG_STATE_HOME="$state"})
  [[ "$out" == "Ann (7)" ]] || fail "the first dayspur test --once printed \"$out\""
  out=$(once_test "$installed" HOME="$work/home2" ${state:+XDG_STATE_HOME="$state"})
  [[ -z "$out" ]] || fail "the second dayspur test --once of the day printed \"$out\""
  record=${state:-$work/home2/.local/state}/dayspur/shown
  grep -q '^same 1990-03-10 .*/ann.evt Ann$' "$record" || fail "$record does not record Ann's reminder"
  [[ $(mode "$(dirname "$record")") == 700 ]] || fail "$(dirname "$record") is not private"
done

# A copy elsewhere: its own file beside it, the person's file untouched.
person_folder "$work/portable"
# The person's own copy of the program and of its window part beside it.
cp "$installed" "$work/portable/dayspur"
cp "$prefix/libexec/dayspur/dayspur-window" "$work/portable/"
[[ $(id -u) -eq 0 ]] && chown 65534:65534 "$work/portable/dayspur" "$work/portable/dayspur-window"
printf '\r\n+3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/bob.evt" >"$work/portable/dayspur.dat"
chmod 666 "$work/portable/dayspur.dat"
cp "$personal" "$work/personal-before"
out=$(timeout 30 "${as_person[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home2" \
  "${fixed_date[@]}" "$work/portable/dayspur" test 2>"$work/test.log") || fail "the copy's test ended with $?: $out $(cat "$work/test.log")"
[[ "$out" == "Bob (17)" ]] || fail "the copy printed \"$out\", not the reminder of the file listed beside it"
out=$(once_test "$work/portable/dayspur" HOME="$work/home2")
[[ "$out" == "Bob (17)" && -f "$work/portable/dayspur.shown" ]] ||
  fail "the copy's dayspur test --once printed \"$out\" and kept no dayspur.shown beside its settings"
open_and_close "$work/portable/dayspur" HOME="$work/home2"
holds "$work/portable/dayspur.dat" $'\r\n3\r\n3\r\nF\r\nF\r\nT\r\n'"$work/bob.evt"$'\r\n' ||
  fail "the copy's close did not rewrite the dayspur.dat beside it"
cmp -s "$personal" "$work/personal-before" || fail "the copy changed the person's settings file"
# Closes one window of the program, boxes first, and waits for it to go;
# succeeds once the program has ended.
closed_one() {  # pid
  local window
  process_ended "$1" && return 0
  window=$(timeout 10 xdotool search --onlyvisible --name '^Dayspur' 2>/dev/null | tail -n 1) || true
  [[ -n "$window" ]] || return 1
  timeout 20 xdotool windowactivate --sync "$window" key alt+F4 2>/dev/null || true
  wait_while 10 window_viewable "$window"
  process_ended "$1"
}
# Starts the installed program in a window as the person with the given
# home, closes whatever it shows and leaves its standard error in
# $work/window.log.
start_and_close() {  # home
  local pid
  "${as_person[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$display" HOME="$1" "${fixed_date[@]}" \
    "$installed" >"$work/window.log" 2>&1 &
  pid=$!
  DISPLAY=$display wait_until 30 window_named '^Dayspur' >/dev/null || true
  DISPLAY=$display wait_until 60 closed_one "$pid" || fail "the program did not end when its windows were closed"
  wait "$pid" || true
}
# "dayspur test" as the person with the given home; its lines in $out, its
# standard error in $work/test.log, its status in $status.
test_as_person() {  # home
  status=0
  out=$("${as_person[@]}" env -i PATH=/usr/bin:/bin HOME="$1" "${fixed_date[@]}" "$installed" test \
    2>"$work/test.log") || status=$?
}

if [[ $(id -u) -eq 0 ]]; then
  # Another person's folder with a settings file listing bob.evt.
  mkdir -m 755 "$work/other"
  printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/bob.evt" >"$work/other/dayspur.dat"
  cp "$work/other/dayspur.dat" "$work/other-before"
  listing_ann=$'\r\n3\r\n3\r\nF\r\nF\r\nT\r\n'"$work/ann.evt"$'\r\n'

  # The person's folder open to all: made private with one line, then read.
  person_folder "$work/home3/.config/dayspur"
  chown 65534:65534 "$work/home3/.config"
  chmod 777 "$work/home3/.config/dayspur"
  printf '%s' "$listing_ann" >"$work/home3/.config/dayspur/dayspur.dat"
  chown 65534:65534 "$work/home3/.config/dayspur/dayspur.dat"
  test_as_person "$work/home3"
  [[ $status == 0 && "$out" == "Ann (7)" ]] || fail "the open folder's file was not read: $status \"$out\""
  [[ $(mode "$work/home3/.config/dayspur") == 700 ]] || fail "the folder open to all was not made private"
  [[ $(wc -l <"$work/test.log") == 1 ]] && grep -q "it is now private to you" "$work/test.log" ||
    fail "no one line about the folder made private: $(cat "$work/test.log")"

  # Not the person's: another's folder, a link to it, another's settings file.
  person_folder "$work/home4/.config"
  mkdir -m 755 "$work/home4/.config/dayspur"
  printf '%s' "$listing_ann" >"$work/home4/.config/dayspur/dayspur.dat"
  person_folder "$work/home5/.config"
  ln -s "$work/other" "$work/home5/.config/dayspur"
  chown -h 65534:65534 "$work/home5/.config/dayspur"
  person_folder "$work/home6/.config/dayspur"
  chmod 700 "$work/home6/.config/dayspur"
  printf '%s' "$listing_ann" >"$work/home6/.config/dayspur/dayspur.dat"
  for home in home4 home5 home6; do
    settings=$work/$home/.config/dayspur/dayspur.dat
    cp "$settings" "$work/settings-before"
    test_as_person "$work/$home"
    [[ $status == 1 && -z "$out" ]] || fail "$home: a settings file not the person's was read: $status \"$out\""
    [[ "$(cat "$work/test.log")" == "dayspur: $settings: File access denied." ]] ||
      fail "$home: not refused as it should be: $(cat "$work/test.log")"
    start_and_close "$work/$home"
    cmp -s "$settings" "$work/settings-before" || fail "$home: the close wrote a settings file not the person's"
  done
  cmp -s "$work/other/dayspur.dat" "$work/other-before" || fail "another person's settings file was written"

  # The attack: a folder open to all, where another person put a link to the
  # person's login script in place of the settings file.
  person_folder "$work/home7/.config/dayspur"
  chmod 777 "$work/home7/.config/dayspur"
  printf 'echo hello\n' >"$work/home7/.bash_profile"
  chown 65534:65534 "$work/home7/.bash_profile"
  ln -s "$work/home7/.bash_profile" "$work/home7/.config/dayspur/dayspur.dat"
  start_and_close "$work/home7"
  [[ "$(cat "$work/home7/.bash_profile")" == "echo hello" ]] || fail "the close wrote through another person's link"
  [[ $(mode "$work/home7/.config/dayspur") == 700 ]] || fail "the folder open to all was not made private"
  grep -q "it is now private to you" "$work/window.log" || fail "no line about the folder: $(cat "$work/window.log")"

  # A copy in a folder of another person's that the person may not write,
  # beside a settings file of that person's that the group may write: the
  # person's close writes it in place, and it stays that person's.
  mkdir -m 755 "$work/shared"
  cp "$work/portable/dayspur" "$work/portable/dayspur-window" "$work/shared/"
  printf '\r\n+3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ann.evt" >"$work/shared/dayspur.dat"
  chown 0:65534 "$work/shared/dayspur.dat"
  chmod 664 "$work/shared/dayspur.dat"
  open_and_close "$work/shared/dayspur" HOME="$work/home2"
  [[ "$(stat -c %u:%g:%a "$work/shared/dayspur.dat")" == 0:65534:664 ]] ||
    fail "the save changed the shared file to $(stat -c %u:%g:%a "$work/shared/dayspur.dat")"
  holds "$work/shared/dayspur.dat" "$listing_ann" || fail "the shared settings file was not written in place"

  # A scratch file that a killed save left in the person's folder goes with
  # the next save there.
  scratch=$work/home2/.config/dayspur/.dayspur-0123abcd
  printf 'a second copy' >"$scratch"
  chown 65534:65534 "$scratch"
  touch -d '1 hour ago' "$scratch"
  open_and_close "$installed" HOME="$work/home2"
  [[ ! -e "$scratch" ]] || fail "the scratch file a killed save left is still there"
  echo "the person's settings folder is theirs alone; a save keeps a shared file its owner's"
fi
echo "the installed program keeps its settings for each person; a copy keeps its own"
