#!/usr/bin/env bash
# Times whole runs of "dayspur test" in a terminal, on today's real date,
# beside three reminder programs from Debian (remind, birthday, gcal) that
# read the same 400 events in their own formats: 1 and 10 files, each
# program's runs taken in turns. Then Dayspur alone over 1, 10, 100 and 1000
# files, the cost per file, and the most memory a run holds.
#
# All three kinds of reminder are on (same day, 3 days ahead, 3 days behind)
# and no event falls within ten days of today, so nothing is due: what is
# timed is reading and testing the files. The peers are installed from
# Debian when missing; only this bench needs them.
#
# usage: bench/startup_bench.sh <path-to-dayspur> <path-to-make_event_file>
# (make_event_file is the tests' event-file writer, built beside the tests.)
set -euo pipefail

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
    echo "usage: $0 <path-to-dayspur> <path-to-make_event_file>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
make_event_file=$(readlink -f "$2")

peers=(remind birthday gcal)
missing=()
for tool in hyperfine perl "${peers[@]}"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/bin/time ]] || missing+=(time)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/dayspur-startup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The same 400 events in four formats: Dayspur's event file, written by the
# tests' make_event_file (400 records of 264 bytes), remind's REM lines,
# birthday's name=date lines and gcal's resource lines. The events are spread
# over the months and years; one that would fall within ten days of today is
# moved five months on. With a due message the first event falls today.
make_events() {
    local stem=$1 due_message=${2:-}
    perl -MTime::Local=timegm -e '
        my ($stem, $due) = @ARGV;
        my @now = localtime;
        my ($today_m, $today_d) = ($now[4] + 1, $now[3]);
        sub serial { my ($y, $m, $d) = @_; int(timegm(0, 0, 0, $d, $m - 1, $y) / 86400) }
        sub apart {
            my $a = abs(serial(2000, $_[0], $_[1]) - serial(2000, $today_m, $today_d));
            return $a < 366 - $a ? $a : 366 - $a;
        }
        my @months = qw(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec);
        open my $evt, ">", "$stem.events" or die;
        open my $rem, ">", "$stem.rem" or die;
        open my $bd, ">", "$stem.bd" or die;
        open my $rc, ">", "$stem.rc" or die;
        for my $n (1 .. 400) {
            my ($m, $d, $y) = (1 + $n % 12, 1 + $n % 28, 1940 + $n % 80);
            $m = 1 + ($m + 5) % 12 if apart($m, $d) <= 10;
            my $message = "Birthday of guest number $n";
            ($message, $y, $m, $d) = ($due, 1988, $today_m, $today_d) if $n == 1 && $due ne "";
            printf $evt "%s\0%04d-%02d-%02d\0", $message, $y, $m, $d;
            printf $rem "REM %d %s +3 MSG %s\n", $d, $months[$m - 1], $message;
            printf $bd "%s=%02d/%02d/%04d bd w3\n", $message, $d, $m, $y;
            printf $rc "0000%02d%02d %s\n", $m, $d, $message;
        }' "$stem" "$due_message"
    local events
    mapfile -d '' events <"$stem.events"
    "$make_event_file" "$stem.evt" "${events[@]}"
    rm "$stem.events"
    local size
    size=$(stat -c %s "$stem.evt")
    [[ $size -eq 105600 ]] || { echo "$0: $stem.evt has $size bytes, not 105600" >&2; exit 1; }
}

# A folder with its own copy of Dayspur and, unless listed is "none", the
# events listed that many times: in dayspur.dat (no current event file,
# 3 days each way, all three kinds on; CR LF line ends) and in one main file
# for each peer that includes the copies.
make_setup() {
    local folder=$1 listed=$2 due_message=${3:-}
    mkdir -p "$folder/events"
    cp "$binary" "$folder/dayspur"
    [[ $listed == none ]] && return
    make_events "$folder/events/1" "$due_message"
    local n kind
    for ((n = 2; n <= listed; n++)); do
        for kind in evt rem bd rc; do
            cp "$folder/events/1.$kind" "$folder/events/$n.$kind"
        done
    done
    {
        printf '\r\n3\r\n3\r\nT\r\nT\r\nT\r\n'
        for ((n = 1; n <= listed; n++)); do printf '%s\r\n' "$folder/events/$n.evt"; done
    } > "$folder/dayspur.dat"
    for ((n = 1; n <= listed; n++)); do
        echo "INCLUDE $folder/events/$n.rem" >> "$folder/all.rem"
        echo "&include $folder/events/$n.bd" >> "$folder/all.bd"
        echo "#include \"$folder/events/$n.rc\"" >> "$folder/all.rc"
    done
}

# The command that runs a program on a setup's events.
command_for() {
    local program=$1 folder=$2
    case $program in
        dayspur) echo "$folder/dayspur test" ;;
        remind) echo "remind -q $folder/all.rem" ;;
        birthday) echo "birthday -W 3 -f $folder/all.bd" ;;
        gcal) echo "gcal -f $folder/all.rc -c" ;;
    esac
}

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# The timings mean something only if the files are really read: a due event
# must come out of every program, and with nothing due Dayspur prints nothing.
make_setup "$work/check" 1 "Sanity check"
for program in dayspur "${peers[@]}"; do
    # shellcheck disable=SC2046
    shown=$($(command_for "$program" "$work/check") 2>&1) || [[ $program != dayspur ]] || {
        echo "$0: 'dayspur test' failed: $shown" >&2
        exit 1
    }
    if [[ $shown != *"Sanity check"* ]]; then
        echo "$0: $program did not show the due event (it printed: '$shown')" >&2
        exit 1
    fi
done

names=(none 1 10 100 1000)
for name in "${names[@]}"; do
    make_setup "$work/$name" "$name"
    quiet=$("$work/$name/dayspur" test)
    if [[ -n $quiet ]]; then
        echo "$0: with nothing due, 'dayspur test' printed '$quiet'" >&2
        exit 1
    fi
done

# hyperfine runs each command's runs together; several rounds, each starting
# with another command, pooled, let every program meet the same moments of
# the machine. Arguments: a label, then --command-name NAME COMMAND triples.
rounds=5
time_commands() {
    local label=$1
    shift
    local all=("$@") count=$(($# / 3)) round i
    for ((round = 0; round < rounds; round++)); do
        local turn=()
        for ((i = 0; i < count; i++)); do
            local at=$((((i + round) % count) * 3))
            turn+=("${all[@]:at:3}")
        done
        # No shell between hyperfine and the program: a run takes a few
        # milliseconds. gcal ends with status 1 when nothing is due; Dayspur's
        # status was checked above.
        hyperfine -N -i --warmup 3 --runs 40 --style none --export-json "$work/$label.$round.json" "${turn[@]}" \
            >/dev/null 2>&1
    done
}

# Median in milliseconds of each named command over all rounds, as
# "name median" lines.
medians() {
    local label=$1
    perl -MJSON::PP -e '
        my %times;
        my @order;
        @ARGV = sort @ARGV; # the first round has the commands in their given order
        for my $path (@ARGV) {
            local $/;
            open my $in, "<", $path or die "$path: $!";
            for my $result (@{ decode_json(<$in>)->{results} }) {
                push @order, $result->{command} unless $times{$result->{command}};
                push @{ $times{$result->{command}} }, @{ $result->{times} };
            }
        }
        for my $name (@order) {
            my @sorted = sort { $a <=> $b } @{ $times{$name} };
            my $n = @sorted;
            my $median = $n % 2 ? $sorted[$n / 2] : ($sorted[$n / 2 - 1] + $sorted[$n / 2]) / 2;
            printf "%s %.4f\n", $name, $median * 1000;
        }' "$work/$label".*.json
}

echo "Machine: $(nproc) cores; today is $(date +%F)."
echo
for listed in 1 10; do
    commands=()
    for program in dayspur "${peers[@]}"; do
        commands+=(--command-name "$program" "$(command_for "$program" "$work/$listed")")
    done
    time_commands "peers$listed" "${commands[@]}"
    echo "$listed file(s) of 400 events, medians of $((rounds * 40)) runs each:"
    medians "peers$listed" | perl -ne '
        my ($name, $ms) = split;
        push @rows, [$name, $ms];
        END {
            my $ours = $rows[0][1];
            my ($fastest) = sort { $a <=> $b } map { $_->[1] } @rows[1 .. $#rows];
            printf "  %-10s %8.2f ms\n", $rows[0][0], $ours;
            printf "  %-10s %8.2f ms   dayspur / %s = %.2f\n", $_->[0], $_->[1], $_->[0], $ours / $_->[1]
                for @rows[1 .. $#rows];
            printf "  dayspur / fastest peer = %.2f\n\n", $ours / $fastest;
        }'
done

commands=()
for name in "${names[@]}"; do
    label="$name files"
    [[ $name == none ]] && label="no settings file"
    commands+=(--command-name "$label" "$(command_for dayspur "$work/$name")")
done
time_commands alone "${commands[@]}"
echo "Dayspur alone, medians:"
medians alone | perl -ne '
    my ($ms) = /(\S+)$/;
    my $name = $_; $name =~ s/ \S+\n$//;
    printf "  %-18s %9.2f ms\n", $name, $ms;
    $by{$name} = $ms;
    END {
        printf "  per listed file: %.1f us (from 1 to 1000 files)\n", ($by{"1000 files"} - $by{"1 files"}) / 999 * 1000;
    }'

echo
echo "Most memory held by 'dayspur test' (maximum resident set):"
for name in none 1 1000; do
    kb=$( { /usr/bin/time -f %M "$work/$name/dayspur" test >/dev/null; } 2>&1 )
    printf "  %-18s %6d kB\n" "$([[ $name == none ]] && echo "no settings file" || echo "$name files")" "$kb"
done
