#!/usr/bin/env bash
# Starts Dayspur under Xvfb with a small sample event file and writes a
# screenshot of each of its four pages: usage: screenshots.sh <dayspur> <folder>
set -euo pipefail
binary=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# The program and, beside it, its window part.
cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
# A sample event file made by the program's own format, 264-byte records:
# Ann's birthday twice, and three events of the coming weeks, so that the
# Upcoming page has lines (a serial is the proleptic Gregorian day number).
python3 - "$work/sample.evt" <<'PY'
import datetime, struct, sys
def record(message, serial):
    return bytes([len(message)]) + message.ljust(255, b"\0") + struct.pack("<d", float(serial))
today = datetime.date.today()
def coming(days, year):
    day = today + datetime.timedelta(days=days)
    return day.replace(year=year, day=28 if (day.month, day.day) == (2, 29) else day.day).toordinal()
records = record(b"Ann's birthday", 726536) * 2
records += record(b"Ben's birthday", coming(5, 1984))
records += record(b"Wedding anniversary", coming(9, 2001))
records += record(b"Cara's birthday", coming(23, 1992))
open(sys.argv[1], "wb").write(records)
PY
printf '%s\r\n3\r\n5\r\nT\r\nF\r\nT\r\n%s\r\n%s\r\n' "$work/sample.evt" "$work/sample.evt" "$work/other.evt" > "$work/dayspur.dat"
cp "$work/sample.evt" "$work/other.evt"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
export DISPLAY=$display
openbox >/dev/null 2>&1 &
sleep 0.5
(cd "$work" && ./dayspur) &
for _ in $(seq 50); do
  window=$(xdotool search --onlyvisible --name '^Dayspur' 2>/dev/null | head -n 1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "${window:-}" ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$window")"
tab_y=$((HEIGHT - 10))
pages=(events options files upcoming)
tab_x=(20 95 190 262)
for i in 0 1 2 3; do
  xdotool mousemove --window "$window" "${tab_x[$i]}" "$tab_y" click 1
  sleep 0.4
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 60))+$((X - 20))+$((Y - 40))" "$out/${pages[$i]}.png"
done
echo "screenshots in $out"
