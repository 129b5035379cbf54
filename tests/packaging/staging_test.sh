#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR) and checks every file that
# lands there: the desktop entries validate and name the installed program and
# icon, the launcher is found under the application id through the D-Bus
# service and the metainfo, the MIME entry gives event files their type, the
# metainfo validates pedantically, the man page renders without a warning,
# the copyright file and the changelog parse, systemd accepts the daily timer
# and its service, every icon has its folder's size
# and shows the window's icon pixel for pixel, and the program and its window
# part are executables whose libraries all resolve, every message catalogue
# the build made is installed as made, and the desktop entries and the
# metainfo speak each of its languages.
# A file that none of these checks knows fails the test, so nothing is
# installed unchecked.
# usage: staging_test.sh <build dir> <autostart folder> <the window's icon, an .xpm file>
set -euo pipefail
build=$1
autostart=$2
icon_source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$stage" cmake --install "$build" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
root=$stage$prefix
# The licence that the metainfo names, in the copyright file's words for it.
licence=Expat

# Differing pixels between two pictures, transparency shown as the window's
# light grey background.
differing() {
  convert "$1" -background '#C0C0C0' -flatten "$work/a.png"
  convert "$2" -background '#C0C0C0' -flatten "$work/b.png"
  compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
# Fails unless the picture is the window's icon.
expect_icon() {  # picture, what it was made from
  local pixels
  pixels=$(differing "$1" "$icon_source")
  [[ "$pixels" == 0 ]] || fail "$2 is not the window's icon: $pixels"
}

app_id=org.dayspur.dayspur

entry_key() { sed -n "s/^$2=//p" "$1"; }  # file, key

check_desktop_entry() {  # file, expected Exec
  local output
  output=$(desktop-file-validate "$1" 2>&1) || fail "$1 does not validate: $output"
  grep -E '(error|warning):' <<<"$output" && fail "$1: desktop-file-validate complains"
  [[ "$(entry_key "$1" Exec)" == "$2" ]] || fail "$1: Exec is not \"$2\""
  [[ "$(entry_key "$1" Icon)" == "$app_id" ]] || fail "$1: Icon is not $app_id"
  # The program opens a window or sends notifications, never a terminal.
  [[ "$(entry_key "$1" Terminal)" == false ]] || fail "$1 does not say Terminal=false"
}

# The session starts it at every login: the entry is not turned off, and it
# runs the test of the listed files.
check_autostart_entry() {
  check_desktop_entry "$1" "dayspur test --notify --once"
  [[ "$(entry_key "$1" Hidden)" != true ]] || fail "$1 is hidden, which turns it off"
  [[ "$(entry_key "$1" X-GNOME-Autostart-enabled)" != false ]] || fail "$1 is turned off"
  [[ -z "$(entry_key "$1" OnlyShowIn)$(entry_key "$1" NotShowIn)" ]] || fail "$1 leaves out some desktops"
}

# The launcher is started by D-Bus under the application id, lists the event
# files' type and takes a file.
check_launcher() {
  check_desktop_entry "$1" "dayspur --once %f"
  [[ "$(entry_key "$1" DBusActivatable)" == true ]] || fail "$1 is not DBusActivatable"
  [[ "$(entry_key "$1" X-GNOME-UsesNotifications)" == true ]] || fail "$1 does not say it notifies"
  [[ "$(entry_key "$1" MimeType)" == "application/x-dayspur-events;" ]] || fail "$1 lists no event files"
}

check_dbus_service() {
  [[ "$(basename "$1")" == "$app_id.service" ]] || fail "$1 is not named after the application id"
  [[ "$(sed -n 1p "$1")" == "[D-BUS Service]" ]] || fail "$1 is no D-Bus service file"
  [[ "$(entry_key "$1" Name)" == "$app_id" ]] || fail "$1 does not own $app_id"
  # A desktop that starts the launcher through the bus starts this, so it
  # starts the window as the launcher's own command line does.
  [[ "$(entry_key "$1" Exec)" == "$prefix/bin/dayspur --once" ]] || fail "$1 does not start $prefix/bin/dayspur --once"
}

# The MIME database made from the entry alone types an event file.
check_mime_entry() {
  mkdir -p "$work/mime/packages"
  cp "$1" "$work/mime/packages/"
  XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>"$work/mime.log" || fail "$1 does not build a MIME database"
  [[ -s "$work/mime.log" ]] && fail "$1: update-mime-database complains: $(cat "$work/mime.log")"
  grep -qx '50:application/x-dayspur-events:\*\.evt' "$work/mime/globs2" ||
    fail "$1 gives *.evt no type application/x-dayspur-events"
}

check_metainfo() {
  local output launchable icon
  output=$(appstreamcli validate --pedantic --no-net "$1" 2>&1) || fail "$1 does not validate: $output"
  grep -qE '^[EWIP]:' <<<"$output" && fail "$1: appstreamcli has something to say: $output"
  [[ "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$1")" == "$app_id" ]] || fail "$1 is not $app_id"
  grep -q '<release version="'"$version"'"' "$1" || fail "$1 has no release $version"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$1")
  [[ -f "$root/share/applications/$launchable" ]] || fail "$1 launches \"$launchable\", which is not installed"
  icon=$(sed -n 's:.*<icon type="stock">\(.*\)</icon>.*:\1:p' "$1")
  [[ -f "$root/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "$1 names the icon \"$icon\", which is not installed"
}

check_changelog() {
  local parsed
  parsed=$(zcat "$1" | dpkg-parsechangelog -l - -S Version 2>&1) || fail "$1 does not parse: $parsed"
  [[ "$parsed" == "$version" ]] || fail "$1 is of version \"$parsed\", not $version"
}

# A message catalogue that gettext reads back.
check_catalogue() {
  msgunfmt "$1" >/dev/null 2>&1 || fail "$1 is no message catalogue"
}

check_copyright() {
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$1" ||
    fail "$1 is not in the machine-readable format"
  grep -qx "License: $licence" "$1" || fail "$1 does not give the licence $licence"
}

check_png() {
  local size expected actual
  size=$(basename "$(dirname "$(dirname "$1")")")
  expected="${size%x*} ${size#*x} PNG"
  actual=$(identify -format '%w %h %m' "$1")
  [[ "$actual" == "$expected" ]] || fail "$1 is \"$actual\", not \"$expected\""
  # Sizes that are whole multiples of the icon give it back exactly when
  # sampled down to 32 pixels.
  if (( ${size%x*} % 32 == 0 )); then
    convert "$1" -sample 32x32 "$work/sampled.png"
    expect_icon "$work/sampled.png" "$1"
  fi
}

check_svg() {
  rsvg-convert -w 32 -h 32 "$1" -o "$work/svg.png" || { fail "$1 does not render"; return; }
  expect_icon "$work/svg.png" "$1"
}

check_man_page() {
  local warnings text
  warnings=$(MANWIDTH=80 man -l --warnings "$1" 2>&1 >"$work/man.txt") || fail "$1 does not render"
  [[ -z "$warnings" ]] || fail "$1 renders with warnings: $warnings"
  text=$(cat "$work/man.txt")
  for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$heading\$" <<<"$text" || fail "$1 has no $heading section"
  done
  for word in test hide --help --version --notify dayspur.dat XDG_CONFIG_HOME "$app_id.desktop" "$app_id.service" \
              application/x-dayspur-events dayspur.dat.lock \
              --once XDG_STATE_HOME dayspur.shown dayspur.timer "systemctl --user disable --now dayspur.timer"; do
    grep -q -e "$word" <<<"$text" || fail "$1 does not tell of $word"
  done
  grep -q '@' <<<"$text" && fail "$1 holds an unreplaced @ name"
  man_page_names "$1" "$prefix"
  return 0
}
# The manual page names the installed files where they lie under the prefix
# installed to.
man_page_names() {  # page, prefix
  local text
  text=$(zcat "$1")
  for file in "$2/share/applications/\\%$app_id.desktop" "$2/share/dbus-1/services/$app_id.service" \
              "$2/share/mime/packages/$app_id.xml" "$2/lib/systemd/user/dayspur.timer"; do
    grep -qF "$file" <<<"$text" || fail "$1 does not name ${file/\\%/}"
  done
}

# The daily timer starts the service, which tests in a session with a
# display only; systemd itself accepts both, where it is installed.
check_systemd_unit() {
  case "$(basename "$1")" in
    dayspur.timer)
      [[ "$(entry_key "$1" OnCalendar)" == "*-*-* 08:00:00" ]] || fail "$1 does not run at eight in the morning"
      [[ "$(entry_key "$1" Persistent)" == true ]] || fail "$1 does not catch up a time missed"
      [[ "$(entry_key "$1" WantedBy)" == timers.target ]] || fail "$1 cannot be enabled"
      ;;
    dayspur.service)
      [[ "$(entry_key "$1" Type)" == oneshot ]] || fail "$1 is no oneshot"
      [[ "$(entry_key "$1" ExecStart)" == "$prefix/bin/dayspur test --notify --once" ]] ||
        fail "$1 does not run \"$prefix/bin/dayspur test --notify --once\""
      [[ "$(entry_key "$1" ConditionEnvironment | tr '\n' ' ')" == "|DISPLAY |WAYLAND_DISPLAY " ]] ||
        fail "$1 runs without a display"
      ;;
  esac
  # systemd checks that the program exists, so it verifies a copy that
  # starts the staged one, beside the other unit, with the staged manual page.
  if command -v systemd-analyze >/dev/null; then
    local units=$work/units output
    mkdir -p "$units" "$work/runtime"
    chmod 700 "$work/runtime"
    cp "$(dirname "$1")"/dayspur.* "$units/"
    sed -i "s|^ExecStart=$prefix/bin/|ExecStart=$root/bin/|" "$units/dayspur.service"
    if ! output=$(XDG_RUNTIME_DIR=$work/runtime MANPATH=$root/share/man \
                    systemd-analyze --user verify "$units/$(basename "$1")" 2>&1) || [[ -n "$output" ]]; then
      fail "systemd does not take $1 as it stands: $output"
    fi
  fi
  return 0
}

# The catalogues of the build, LANG/LC_MESSAGES/dayspur.mo each.
built_catalogues=$build/src/app/locale
languages=()
for folder in "$built_catalogues"/*/; do
  languages+=("$(basename "$folder")")
done
((${#languages[@]} > 0)) || fail "the build made no message catalogue"

check_catalogue() {
  local language
  language=$(basename "$(dirname "$(dirname "$1")")")
  cmp -s "$1" "$built_catalogues/$language/LC_MESSAGES/dayspur.mo" || fail "$1 is not the catalogue the build made"
  msgunfmt "$1" >/dev/null 2>&1 || fail "$1 is no message catalogue"
}

# The launcher, the autostart entry and the metainfo carry their texts in
# every language the program speaks.
check_translated() {  # file, what to find with LANG in it
  local language
  for language in "${languages[@]}"; do
    grep -qF "${2//LANG/$language}" "$1" || fail "$1 has no ${2//LANG/$language}"
  done
}

check_elf() {  # file, "executable" or "shared object"
  file -b "$1" | grep -q "ELF.*$2" || fail "$1 is not an ELF $2: $(file -b "$1")"
  [[ "$2" != executable || -x "$1" ]] || fail "$1 may not be run"
  ldd "$1" | grep 'not found' && fail "$1 needs libraries that are missing"
  return 0
}

required=(
  "$root/bin/dayspur"
  "$root/libexec/dayspur/dayspur-window"
  "$root/libexec/dayspur/dayspur-exchange"
  "$root/share/applications/$app_id.desktop"
  "$root/share/dbus-1/services/$app_id.service"
  "$root/share/mime/packages/$app_id.xml"
  "$stage$autostart/dayspur.desktop"
  "$root/share/metainfo/$app_id.metainfo.xml"
  "$root/share/man/man1/dayspur.1.gz"
  "$root/share/doc/dayspur/copyright"
  "$root/share/doc/dayspur/changelog.gz"
  "$root/lib/systemd/user/dayspur.timer"
  "$root/lib/systemd/user/dayspur.service"
)
for icon in dayspur "$app_id"; do
  required+=("$root/share/icons/hicolor/scalable/apps/$icon.svg")
  for size in 16 22 24 32 48 64 128 256; do
    required+=("$root/share/icons/hicolor/${size}x${size}/apps/$icon.png")
  done
done
for language in "${languages[@]}"; do
  required+=("$root/share/locale/$language/LC_MESSAGES/dayspur.mo")
done
for file in "${required[@]}"; do
  [[ -f "$file" ]] || fail "${file#"$stage"} is not installed"
done

checked=0
while IFS= read -r -d '' file; do
  name=${file#"$stage"}
  case "$name" in
    "$prefix/bin/dayspur") check_elf "$file" executable ;;
    "$prefix/libexec/dayspur/dayspur-window" | "$prefix/libexec/dayspur/dayspur-exchange") check_elf "$file" executable ;;
    "$prefix/share/applications/$app_id.desktop")
      check_launcher "$file"
      check_translated "$file" "Comment[LANG]="
      check_translated "$file" "Keywords[LANG]=" ;;
    "$prefix/share/dbus-1/services/$app_id.service") check_dbus_service "$file" ;;
    "$prefix/share/mime/packages/$app_id.xml") check_mime_entry "$file" ;;
    "$autostart/dayspur.desktop")
      check_autostart_entry "$file"
      check_translated "$file" "Name[LANG]=" ;;
    "$prefix"/lib/systemd/user/dayspur.timer | "$prefix"/lib/systemd/user/dayspur.service)
      check_systemd_unit "$file" ;;
    "$prefix"/share/metainfo/*.metainfo.xml)
      check_metainfo "$file"
      check_translated "$file" '<summary xml:lang="LANG">' ;;
    "$prefix"/share/locale/*/LC_MESSAGES/dayspur.mo) check_catalogue "$file" ;;
    "$prefix"/share/man/man1/*.1.gz) check_man_page "$file" ;;
    "$prefix"/share/locale/*/LC_MESSAGES/dayspur.mo) check_catalogue "$file" ;;
    "$prefix/share/doc/dayspur/copyright") check_copyright "$file" ;;
    "$prefix/share/doc/dayspur/changelog.gz") check_changelog "$file" ;;
    "$prefix"/share/icons/hicolor/*/apps/dayspur.png | "$prefix"/share/icons/hicolor/*/apps/$app_id.png)
      check_png "$file" ;;
    "$prefix"/share/icons/hicolor/scalable/apps/dayspur.svg | "$prefix"/share/icons/hicolor/scalable/apps/$app_id.svg)
      check_svg "$file" ;;
    *) fail "$name is installed but no check knows it" ;;
  esac
  checked=$((checked + 1))
done < <(find "$stage" -type f -print0)

# Every event comes back each year: nothing installed, the program's own
# texts included, calls events appointments.
while IFS= read -r -d '' file; do
  zcat -f "$file" | grep -qai appointment && fail "${file#"$stage"} calls events appointments"
done < <(find "$stage" -type f -print0)

# An install to another prefix than the configured one names that prefix.
elsewhere=$work/elsewhere
cmake --install "$build" --prefix "$elsewhere" >"$work/install-elsewhere.log" ||
  { cat "$work/install-elsewhere.log" >&2; exit 1; }
man_page_names "$elsewhere/share/man/man1/dayspur.1.gz" "$elsewhere"

if (( failures > 0 )); then
  echo "$failures failure(s) in the staged install of $checked file(s)" >&2
  exit 1
fi
echo "all $checked installed files check out"
