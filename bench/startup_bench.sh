#!/usr/bin/env bash
# Times whole runs of "dayspur test" with hyperfine: the start-up test over
# 1, 10 and 100 listed event files of 400 events each, none of them due,
# beside a bare run with no settings file. The date is fixed with faketime at
# 15 June 2026, noon. With no display, "dayspur test" takes its terminal path.
#
# usage: bench/startup_bench.sh <path-to-dayspur>
set -euo pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
    echo "usage: $0 <path-to-dayspur>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
for tool in hyperfine faketime perl; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is needed" >&2; exit 2; }
done

work=$(mktemp -d /tmp/dayspur-startup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# An event file: 400 records of 264 bytes, a length byte, 255 bytes of
# message and the date as a little-endian double counting days from
# 1 January of year 1. No event falls within ten days of 15 June; with
# due_message set, the first event falls on 15 June 1990 and says that.
make_event_file() {
    local path=$1 due_message=${2:-}
    perl -MTime::Local=timegm -e '
        my ($due) = @ARGV;
        sub serial { my ($y, $m, $d) = @_; int(timegm(0, 0, 0, $d, $m - 1, $y) / 86400) + 719163 }
        binmode STDOUT;
        for my $n (1 .. 400) {
            my ($m, $d, $y) = (1 + $n % 12, 1 + $n % 28, 1940 + $n % 80);
            $d -= 9 if $m == 6 && $d >= 10 && $d <= 20;
            my $message = "Birthday of guest number $n";
            ($message, $y, $m, $d) = ($due, 1990, 6, 15) if $n == 1 && $due ne "";
            print pack("C a255 d<", length $message, $message, serial($y, $m, $d));
        }' "$due_message" > "$path"
    local size
    size=$(stat -c %s "$path")
    [[ $size -eq 105600 ]] || { echo "$0: $path has $size bytes, not 105600" >&2; exit 1; }
}

# A folder with its own copy of the program and, unless listed is "none", a
# dayspur.dat beside it: no current event file, 3 days each way, only
# same-day reminders on, then the listed files; every line ends in CR LF.
make_setup() {
    local folder=$1 listed=$2 due_message=${3:-}
    mkdir -p "$folder/events"
    cp "$binary" "$folder/dayspur"
    [[ $listed == none ]] && return
    make_event_file "$folder/events/1.evt" "$due_message"
    local n
    for ((n = 2; n <= listed; n++)); do
        cp "$folder/events/1.evt" "$folder/events/$n.evt"
    done
    {
        printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n'
        for ((n = 1; n <= listed; n++)); do
            printf '%s\r\n' "$folder/events/$n.evt"
        done
    } > "$folder/dayspur.dat"
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
fixed_date=(faketime '2026-06-15 12:00:00')

# The timings mean something only if the files are really tested: one due
# event must come out as a line, and a run with nothing due must print none.
make_setup "$work/check" 1 "Sanity check"
shown=$("${fixed_date[@]}" "$work/check/dayspur" test) || {
    echo "$0: 'dayspur test' failed; is its terminal path built?" >&2
    exit 1
}
if [[ $shown != "Sanity check ("* ]]; then
    echo "$0: 'dayspur test' did not show the due reminder (it printed: '$shown')" >&2
    exit 1
fi

names=(bare 1 10 100)
for name in "${names[@]}"; do
    make_setup "$work/$name" "$([[ $name == bare ]] && echo none || echo "$name")"
    quiet=$("${fixed_date[@]}" "$work/$name/dayspur" test)
    if [[ -n $quiet ]]; then
        echo "$0: with nothing due, 'dayspur test' printed '$quiet'" >&2
        exit 1
    fi
done

commands=()
for name in "${names[@]}"; do
    label="$name listed files"
    [[ $name == 1 ]] && label="1 listed file"
    [[ $name == bare ]] && label="no settings file"
    commands+=(--command-name "$label"
               "faketime '2026-06-15 12:00:00' $work/$name/dayspur test")
done
# No shell between hyperfine and the program: a run takes a few milliseconds.
hyperfine -N --warmup 3 --min-runs 20 --style basic --export-json "$work/times.json" "${commands[@]}"

echo
echo "Medians of 'dayspur test':"
perl -MJSON::PP -e '
    local $/;
    open my $in, "<", $ARGV[0] or die "$ARGV[0]: $!";
    for my $result (@{ decode_json(<$in>)->{results} }) {
        printf "  %-18s %8.1f ms\n", $result->{command}, $result->{median} * 1000;
    }' "$work/times.json"
