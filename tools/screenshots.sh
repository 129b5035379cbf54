#!/usr/bin/env bash
# Starts Dayspur under Xvfb with a small sample event file and writes a
# screenshot of each of its four pages, in the language of the caller's
# locale (LANG=de_DE.UTF-8 tools/screenshots.sh ... for German):
#   screenshots.sh <dayspur> <folder> <make_event_file>
set -euo pipefail
binary=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
make_event_file=$(realpath "$3")
work=$(mktemp -d)
trap 'jobs -p | xargs -r kill 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
  echo "screenshots: $*" >&2
  exit 1
}

# The program and, beside it, its window part.
cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
# And the message catalogues, which a copy finds beside itself.
[[ -d "$(dirname "$binary")/locale" ]] && cp -r "$(dirname "$binary")/locale" "$work/locale"
# A sample event file made by the tests' own builder: Ann's birthday twice,
# and three events of the coming weeks, so that the Upcoming page has lines.
coming() {  # days from today, year; 29 February falls on the 28th
  local day
  day=$(date -d "+$1 days" +%m-%d)
  [[ $day == 02-29 ]] && day=02-28
  echo "$2-$day"
}
"$make_event_file" "$work/sample.evt" "Ann's birthday" 1990-03-10 "Ann's birthday" 1990-03-10 \
  "Ben's birthday" "$(coming 5 1984)" "Wedding anniversary" "$(coming 9 2001)" \
  "Cara's birthday" "$(coming 23 1992)"
printf '%s\r\n3\r\n5\r\nT\r\nF\r\nT\r\n%s\r\n%s\r\n' "$work/sample.evt" "$work/sample.evt" "$work/other.evt" > "$work/dayspur.dat"
cp "$work/sample.evt" "$work/other.evt"

# shellcheck source=SCRIPTDIR/../tests/support/display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/display.sh"
start_display "$work"
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
(cd "$work" && ./dayspur) &
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --name '^Dayspur' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "${window:-}" ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$window")"
pages=(events options files upcoming)
for i in 0 1 2 3; do
  # The next page by its key, wherever the tabs of the language lie.
  ((i == 0)) || xdotool key --window "$window" ctrl+Next
  sleep 0.4
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 60))+$((X - 20))+$((Y - 40))" "$out/${pages[$i]}.png"
done
echo "screenshots in $out"
