#!/usr/bin/env bash
# Times "dayspur test" in a terminal with a folder of 1,000 contacts on Files
# to Test (one vCard file a contact, as a sync tool keeps them, in ten
# subfolders), beside the same program testing one event file of 400 events.
# Both run in turns (interleave.c), nothing is due (all three kinds of
# reminder on, no date within ten days of today), so what is timed is finding,
# reading and testing the files. Prints the load and the medians with their
# middle half, in wall-clock and processor time.
#
# usage: bench/contacts_bench.sh <path-to-dayspur> <path-to-make_event_file>
# ROUNDS (default 100) sets the rounds.
set -euo pipefail

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
    echo "usage: $0 <path-to-dayspur> <path-to-make_event_file>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
make_event_file=$(readlink -f "$2")
rounds=${ROUNDS:-100}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/dayspur-contacts-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/interleave" "$here/interleave.c"

# Birthdays spread over the year, each moved out of the ten days around today.
today=$(date +%j)
far_day() { # n -> MMDD of a day at least ten days from today
    local n=$1 day
    day=$(( (n * 7919) % 365 ))
    (( (day - today + 10 + 365) % 365 < 20 )) && day=$(( (day + 150) % 365 ))
    date -d "2001-01-01 +$day days" +%m%d
}

mkdir -p "$work/contacts"
for ((n = 0; n < 1000; n++)); do
    folder=$work/contacts/$((n % 10))
    mkdir -p "$folder"
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%d\r\nFN:Person %d\r\nN:%d;Person;;;\r\nTEL;TYPE=cell:+1 555 %04d\r\nEMAIL:person%d@example.org\r\nBDAY:%04d%s\r\nEND:VCARD\r\n' \
        "$n" "$n" "$n" "$n" "$n" $((1940 + n % 70)) "$(far_day "$n")" >"$folder/$n.vcf"
done

args=()
for ((n = 0; n < 400; n++)); do
    md=$(far_day $((n + 5000)))
    args+=("Event $n" "$((1940 + n % 70))-${md:0:2}-${md:2:2}")
done
"$make_event_file" "$work/events.evt" "${args[@]}" 2>/dev/null || {
    echo "make_event_file failed" >&2
    exit 1
}

for kind in contacts events; do
    mkdir -p "$work/$kind-copy"
    cp "$binary" "$(dirname "$binary")/dayspur-window" "$work/$kind-copy/"
    listed=$work/contacts
    [[ $kind == events ]] && listed=$work/events.evt
    printf '\r\n3\r\n3\r\nT\r\nT\r\nT\r\n%s\r\n' "$listed" >"$work/$kind-copy/dayspur.dat"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/$kind-copy/dayspur" test 2>&1) || {
        echo "the $kind run failed: $out" >&2
        exit 1
    }
    [[ -z $out ]] || { echo "the $kind run printed: $out" >&2; exit 1; }
done

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $rounds rounds"
env -u DISPLAY -u WAYLAND_DISPLAY "$work/interleave" "$rounds" \
    "1000 contacts" "$work/contacts-copy/dayspur" test --- \
    "400 events" "$work/events-copy/dayspur" test >"$work/times"
for name in "1000 contacts" "400 events"; do
    grep -F "$name " "$work/times" | awk -v name="$name" '
        { wall[NR] = $(NF-1); cpu[NR] = $NF }
        function median(a, n, q,   i, j, t, s) {
            for (i = 1; i <= n; i++) s[i] = a[i]
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (s[j] < s[i]) { t = s[i]; s[i] = s[j]; s[j] = t }
            return s[int((n - 1) * q) + 1]
        }
        END {
            printf "%-14s wall %.2f ms (%.2f to %.2f), processor %.2f ms (%.2f to %.2f)\n", name,
                median(wall, NR, 0.5) / 1000, median(wall, NR, 0.25) / 1000, median(wall, NR, 0.75) / 1000,
                median(cpu, NR, 0.5) / 1000, median(cpu, NR, 0.25) / 1000, median(cpu, NR, 0.75) / 1000
        }'
done
