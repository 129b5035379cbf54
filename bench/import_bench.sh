#!/usr/bin/env bash
# What "dayspur import" costs: the time of importing a vCard file of 1,000
# contacts (each with a birthday) into a new event file, beside the import of
# a CSV file of one line (the fixed cost: the program and its exchange part
# started, libical and ICU loaded); and the most memory held while importing
# an iCalendar file of 10,000 yearly events, beside the file's own size and
# beside the one-line import. The imports run through the built program,
# which starts its exchange part in its own place, as a person's would.
# Prints the load before and after, medians and the middle half of the runs
# (hyperfine), and the goals beside what was reached.
#
# usage: bench/import_bench.sh <path-to-dayspur>
# RUNS (default 100) sets the timed runs of each import.
set -euo pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
    echo "usage: $0 <path-to-dayspur>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
runs=${RUNS:-100}
work=$(mktemp -d /tmp/dayspur-import-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$(dirname "$binary")/dayspur-exchange" "$work/"

perl -e '
    my $dir = shift;
    open my $vcf, ">", "$dir/contacts.vcf" or die;
    for my $n (1 .. 1000) {
        printf $vcf "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Guest Number %d\r\nN:Number;Guest;;;\r\n"
            . "BDAY:%04d-%02d-%02d\r\nEMAIL:guest%d\@example.org\r\nEND:VCARD\r\n",
            $n, 1940 + $n % 80, 1 + $n % 12, 1 + $n % 28, $n;
    }
    open my $ics, ">", "$dir/events.ics" or die;
    print $ics "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dayspur bench//EN\r\n";
    for my $n (1 .. 10000) {
        printf $ics "BEGIN:VEVENT\r\nUID:event-%d\@bench\r\nDTSTAMP:20260101T000000Z\r\n"
            . "DTSTART;VALUE=DATE:%04d%02d%02d\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Birthday of guest number %d\r\n"
            . "END:VEVENT\r\n", $n, 1940 + $n % 80, 1 + $n % 12, 1 + $n % 28, $n;
    }
    print $ics "END:VCALENDAR\r\n";
    open my $csv, ">", "$dir/one.csv" or die;
    print $csv "1990-03-10,Ann\r\n";
' "$work"

cd "$work"
# Each import makes its event file anew, so every run does the same work.
./dayspur import contacts.vcf check.evt >/dev/null 2>&1 || { echo "$0: the vCard import failed" >&2; exit 1; }
[[ $(stat -c %s check.evt) -gt 0 ]] || { echo "$0: the vCard import wrote nothing" >&2; exit 1; }

echo "Machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)."
hyperfine -N --style none --warmup 10 --runs "$runs" --prepare "rm -f $work/out.evt" \
    --export-json "$work/times.json" \
    -n "import 1,000 contacts (vCard, $(stat -c %s contacts.vcf) bytes)" "./dayspur import contacts.vcf out.evt" \
    -n "import one CSV line" "./dayspur import one.csv out.evt" >/dev/null 2>&1
perl -MJSON::PP -e '
    local $/;
    open my $in, "<", $ARGV[0] or die;
    my $results = decode_json(<$in>)->{results};
    sub at { my ($s, $q) = @_; my $i = $q * $#$s; my $lo = int $i;
             $lo == $#$s ? $s->[$lo] : $s->[$lo] + ($i - $lo) * ($s->[$lo + 1] - $s->[$lo]) }
    my @median;
    for my $r (@$results) {
        my @wall = sort { $a <=> $b } @{ $r->{times} };
        push @median, at(\@wall, 0.5) * 1000;
        printf "  %-45s %6.2f ms (%.2f-%.2f) wall clock, mean processor time %.2f ms\n", $r->{command},
            at(\@wall, 0.5) * 1000, at(\@wall, 0.25) * 1000, at(\@wall, 0.75) * 1000, ($r->{user} + $r->{system}) * 1000;
    }
    printf "  goal: 1,000 contacts in 30 ms at most: %.2f ms (%.2f ms above the one-line import)\n",
        $median[0], $median[0] - $median[1];
' "$work/times.json"

# The most memory held, median of five runs each.
peak() {
    local kb=() i
    for i in 1 2 3 4 5; do
        rm -f "$work/out.evt"
        /usr/bin/time -o "$work/peak" -f %M ./dayspur import "$1" out.evt >/dev/null 2>&1
        kb+=("$(tail -n 1 "$work/peak")")
    done
    printf '%s\n' "${kb[@]}" | sort -n | sed -n 3p
}
ics=$(peak events.ics)
one=$(peak one.csv)
size=$(stat -c %s events.ics)
perl -e 'my ($ics, $one, $size) = @ARGV;
    printf "  import 10,000 iCalendar events (%.2f MB): %.1f MB resident at most; one CSV line: %.1f MB; "
        . "the difference %.1f times the file\n", $size / 1e6, $ics / 1024, $one / 1024, ($ics - $one) * 1024 / $size;
    printf "  goal: 10,000 events within 40 MB: %.1f MB\n", $ics / 1024;' "$ics" "$one" "$size"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)."
