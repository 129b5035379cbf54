#!/usr/bin/env bash
# What "dayspur import" costs on the shapes that make a reader slow or
# large: one value soft-broken through 1 MB of vCard, parameters folded
# through 1 MB of vCard with a soft break at every line's end, one value
# folded through 1 MB of iCalendar, one line of 8 MB of iCalendar, and
# 50,000 calendars nested in each other (refused), each timed beside the
# import of one CSV line (the fixed cost). Then the most memory held while
# importing an iCalendar file of 10,000 events, one event of 60,000 repeat
# rules, the 8 MB line, an iCalendar file of 10 MB, and a vCard and a CSV
# file of 10 MB, beside the file's size and beside the one-line import.
#
# The imports run in turns (interleave.c), each into an event file made
# anew, so every run does the same work. Prints the load before and after,
# each import's medians with the middle half of its runs, and the goals
# beside what was reached.
#
# usage: bench/import_shapes_bench.sh <path-to-dayspur>
# ROUNDS (default 30) sets the timed rounds.
set -euo pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
    echo "usage: $0 <path-to-dayspur>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rounds=${ROUNDS:-30}
work=$(mktemp -d /tmp/dayspur-shapes-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$binary" "$work/"
[[ -x $(dirname "$binary")/dayspur-exchange ]] && cp "$(dirname "$binary")/dayspur-exchange" "$work/"
cc -O2 -o "$work/interleave" "$here/interleave.c"

perl -e '
    my $dir = shift;
    my $mb = 1_000_000;
    sub out { open my $f, ">", "$dir/$_[0]" or die; print $f $_[1]; }

    # One note soft-broken every 73 characters for 1 MB.
    my $soft = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\nBDAY:19800105\r\nNOTE;ENCODING=QUOTED-PRINTABLE:";
    $soft .= ("caf=C3=A9 au lait, " x 4) . "=\r\n" while length $soft < $mb;
    out("soft-broken.vcf", $soft . "end\r\nEND:VCARD\r\n");

    # Parameters folded through 1 MB, every line ending in "=".
    my $params = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bob\r\nBDAY:19800105\r\nNOTE;ENCODING=QUOTED-PRINTABLE;X-A=a=\r\n";
    $params .= " b" . ("c" x 70) . "=\r\n" while length $params < $mb;
    out("folded-parameters.vcf", $params . " :note\r\nEND:VCARD\r\n");

    # One description folded every 75 characters for 1 MB.
    my $ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dayspur bench//EN\r\nBEGIN:VEVENT\r\nUID:1\@bench\r\n"
        . "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:Carol\r\nDESCRIPTION:x";
    $ics .= "\r\n " . ("y" x 74) while length $ics < $mb;
    out("folded.ics", $ics . "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    # One summary of 8 MB on one line.
    out("long-line.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:"
        . ("y" x (8 * $mb)) . "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");

    out("nested.ics", "BEGIN:VCALENDAR\r\n" x 50000 . "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\n"
        . "END:VEVENT\r\n" . "END:VCALENDAR\r\n" x 50000);

    sub events { my ($count) = @_; my $text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Dayspur bench//EN\r\n";
        for my $n (1 .. $count) {
            $text .= sprintf "BEGIN:VEVENT\r\nUID:event-%d\@bench\r\nDTSTAMP:20260101T000000Z\r\n"
                . "DTSTART;VALUE=DATE:%04d%02d%02d\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Birthday of guest number %d\r\n"
                . "END:VEVENT\r\n", $n, 1940 + $n % 80, 1 + $n % 12, 1 + $n % 28, $n;
        }
        $text . "END:VCALENDAR\r\n" }
    out("10000-events.ics", events(10000));
    # One event of 60,000 repeat rules: libical keeps some 3 KB for each.
    out("rules.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19800105\r\nSUMMARY:Rules\r\n"
        . "RRULE:FREQ=WEEKLY\r\n" x 60000 . "END:VEVENT\r\nEND:VCALENDAR\r\n");
    out("10mb.ics", events(61000));
    my ($vcf, $csv) = ("", "");
    for (my $n = 1; length $vcf < 10 * $mb; ++$n) {
        $vcf .= sprintf "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Guest Number %d\r\nN:Number;Guest;;;\r\n"
            . "BDAY:%04d-%02d-%02d\r\nEMAIL:guest%d\@example.org\r\nEND:VCARD\r\n",
            $n, 1940 + $n % 80, 1 + $n % 12, 1 + $n % 28, $n;
    }
    $csv .= sprintf "%04d-%02d-%02d,Birthday of guest number %d\r\n", 1940 + $_ % 80, 1 + $_ % 12, 1 + $_ % 28, $_
        for 1 .. 290000;
    out("10mb.vcf", $vcf);
    out("10mb.csv", $csv);
    out("one.csv", "1990-03-10,Ann\r\n");
' "$work"

cd "$work"
for file in soft-broken.vcf folded-parameters.vcf folded.ics long-line.ics one.csv; do
    rm -f check.evt
    ./dayspur import "$file" check.evt >/dev/null || { echo "$0: the import of $file failed" >&2; exit 1; }
done
./dayspur import nested.ics check.evt >/dev/null 2>&1 && { echo "$0: nested.ics was not refused" >&2; exit 1; }

# Each run into an event file of its own, made anew.
words=()
for file in soft-broken.vcf folded-parameters.vcf folded.ics long-line.ics nested.ics one.csv; do
    ((${#words[@]})) && words+=(---)
    words+=("$file" sh -c "rm -f '$work/$file.evt'; exec '$work/dayspur' import '$work/$file' '$work/$file.evt'")
done
echo "Machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)."
"$work/interleave" "$rounds" "${words[@]}" >"$work/times" 2>/dev/null
perl -e '
    my (%times, @order);
    open my $in, "<", $ARGV[0] or die;
    while (<$in>) {
        my ($name, $wall, $cpu) = split;
        push @order, $name unless $times{$name};
        push @{ $times{$name}{wall} }, $wall / 1000;
        push @{ $times{$name}{cpu} }, $cpu / 1000;
    }
    sub at { my ($s, $q) = @_; my $i = $q * $#$s; my $lo = int $i;
             $lo == $#$s ? $s->[$lo] : $s->[$lo] + ($i - $lo) * ($s->[$lo + 1] - $s->[$lo]) }
    printf "Imports in turns, medians of %d runs each in ms (middle half); wall clock | processor time:\n",
        scalar @{ $times{$order[0]}{wall} };
    for my $name (@order) {
        my @w = sort { $a <=> $b } @{ $times{$name}{wall} };
        my @c = sort { $a <=> $b } @{ $times{$name}{cpu} };
        printf "  %-22s %8.2f (%.2f-%.2f) | %8.2f (%.2f-%.2f)\n", $name, at(\@w, 0.5), at(\@w, 0.25), at(\@w, 0.75),
            at(\@c, 0.5), at(\@c, 0.25), at(\@c, 0.75);
    }
    print "  goal: each 1 MB shape in well under a second of wall clock\n";
' "$work/times"

# The most memory held, median of five runs each.
peak() {
    local kb=() i
    for i in 1 2 3 4 5; do
        rm -f "$work/out.evt"
        /usr/bin/time -o "$work/peak" -f %M ./dayspur import "$1" out.evt >/dev/null 2>&1 || true
        kb+=("$(tail -n 1 "$work/peak")")
    done
    printf '%s\n' "${kb[@]}" | sort -n | sed -n 3p
}
one=$(peak one.csv)
echo "Most memory resident, median of 5 runs (the one-line import: $((one / 1024)) MB):"
for file in 10000-events.ics rules.ics long-line.ics 10mb.ics 10mb.vcf 10mb.csv; do
    kb=$(peak "$file")
    perl -e 'my ($name, $kb, $one, $size) = @ARGV;
        printf "  %-17s %6.2f MB file: %6.1f MB; above the one-line import %.1f times the file\n",
            $name, $size / 1e6, $kb / 1024, ($kb - $one) * 1024 / $size;' "$file" "$kb" "$one" "$(stat -c %s "$file")"
done
echo "  goals: 10,000 events within 40 MB, a 10 MB file within 100 MB"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)."
