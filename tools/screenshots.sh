#!/usr/bin/env bash
# Starts Dayspur under Xvfb with a small sample event file and writes a
# screenshot of each of its three pages: usage: screenshots.sh <dayspur> <folder>
set -euo pipefail
binary=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# The program and, beside it, its window part.
cp "$binary" "$work/dayspur"
cp "$(dirname "$binary")/dayspur-window" "$work/dayspur-window"
# A sample event file made by the program's own format: one 264-byte record.
python3 - "$work/sample.evt" <<'PY'
import struct, sys
message = b"Ann's birthday"
record = bytes([len(message)]) + message.ljust(255, b"\0") + struct.pack("<d", 726536.0)
open(sys.argv[1], "wb").write(record * 2)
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
pages=(events options files)
tab_x=(20 95 190)
for i in 0 1 2; do
  xdotool mousemove --window "$window" "${tab_x[$i]}" "$tab_y" click 1
  sleep 0.4
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 60))+$((X - 20))+$((Y - 40))" "$out/${pages[$i]}.png"
done
echo "screenshots in $out"
