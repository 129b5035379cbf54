#!/usr/bin/env bash
# Times whole runs of "dayspur test" in a terminal, on today's real date,
# beside three reminder programs from Debian (remind, birthday, gcal) that
# read the same 400 events in their own formats, and beside the floor: a
# small C program (startup_floor.c), linked dynamically as Dayspur is, that
# reads the settings file and the same event files and prints the due
# reminders. Beside "dayspur test" also "dayspur test --notify" and
# "dayspur test --once", the run of a login and of the morning timer, with
# nothing due (the --once record already written today, as after the first
# run of the day). 1, 10, 100 and 1000 files; the programs are run in turns,
# one run each per round (interleave.c), so that each meets the same moments
# of a busy machine. Prints the load, each median with its spread (the
# middle half of the runs) in wall-clock time and in processor time, the
# ratios to the fastest peer and to the floor, the cost of one more file,
# the most memory a run holds, instruction counts of one run each (callgrind,
# which no other work on the machine disturbs), and the goals beside what
# was reached.
#
# All three kinds of reminder are on (same day, 3 days ahead, 3 days behind)
# and no event falls within ten days of today, so nothing is due: what is
# timed is reading and testing the files. The peers are installed from
# Debian when missing; only this bench needs them.
#
# usage: bench/startup_bench.sh <path-to-dayspur> <path-to-make_event_file>
# (make_event_file is the tests' event-file writer, built beside the tests.)
# ROUNDS (default 200) sets the rounds for 1 and 10 files; 100 and 1000
# files take a fifth and a twentieth of them.
set -euo pipefail

if [[ $# -ne 2 || ! -x $1 || ! -x $2 ]]; then
    echo "usage: $0 <path-to-dayspur> <path-to-make_event_file>" >&2
    exit 2
fi
binary=$(readlink -f "$1")
make_event_file=$(readlink -f "$2")

peers=(remind birthday gcal)
missing=()
for tool in cc perl "${peers[@]}"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/bin/time ]] || missing+=(time)
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
        packages=("${missing[@]/#cc/gcc}")
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/dayspur-startup-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cc -O2 -o "$work/startup_floor" "$here/startup_floor.c"
cc -O2 -o "$work/interleave" "$here/interleave.c"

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
        notify) echo "$folder/dayspur test --notify" ;;
        once) echo "$folder/dayspur test --once" ;;
        floor) echo "$work/startup_floor $folder/dayspur.dat" ;;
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
    for words in test "test --notify" "test --once"; do
        # shellcheck disable=SC2086
        quiet=$("$work/$name/dayspur" $words 2>&1)
        if [[ -n $quiet ]]; then
            echo "$0: with nothing due, 'dayspur $words' printed '$quiet'" >&2
            exit 1
        fi
    done
    # The --once runs timed find today's record and leave it as it is.
    [[ $name == none || -s "$work/$name/dayspur.shown" ]] || {
        echo "$0: 'dayspur test --once' kept no record" >&2
        exit 1
    }
done

rounds=${ROUNDS:-200}
programs=(dayspur notify once floor "${peers[@]}")

# Times the programs on a setup in turns; writes "name microseconds" lines.
time_setup() {
    local name=$1 rounds=$2 words=() program first=1 command
    for program in "${programs[@]}"; do
        (( first )) || words+=(---)
        first=0
        read -r -a command <<<"$(command_for "$program" "$work/$name")"
        words+=("$program" "${command[@]}")
    done
    "$work/interleave" "$rounds" "${words[@]}" >"$work/times.$name" 2>/dev/null
}

# Median and quartiles of each program's runs, in wall-clock and processor
# time, then the ratios of the medians.
summary() {
    perl -e '
        my ($file, $label) = @ARGV;
        open my $in, "<", $file or die "$file: $!";
        my (%times, @order);
        while (<$in>) {
            my ($name, $wall, $cpu) = split;
            push @order, $name unless $times{$name};
            push @{ $times{$name}{wall} }, $wall;
            push @{ $times{$name}{cpu} }, $cpu;
        }
        sub at { my ($sorted, $q) = @_; my $i = $q * $#$sorted; my $lo = int $i;
                 $lo == $#$sorted ? $sorted->[$lo] : $sorted->[$lo] + ($i - $lo) * ($sorted->[$lo + 1] - $sorted->[$lo]) }
        my (%median, %spread);
        for my $name (@order) {
            for my $kind ("wall", "cpu") {
                my @s = sort { $a <=> $b } @{ $times{$name}{$kind} };
                $median{$kind}{$name} = at(\@s, 0.5) / 1000;
                $spread{$kind}{$name} = sprintf "%.2f-%.2f", at(\@s, 0.25) / 1000, at(\@s, 0.75) / 1000;
            }
        }
        my %own = map { $_ => 1 } qw(dayspur notify once floor);
        my @peers = grep { !$own{$_} } @order;
        printf "%s, medians of %d runs each in ms (middle half of the runs); wall clock | processor time:\n",
            $label, scalar @{ $times{dayspur}{wall} };
        for my $name (@order) {
            printf "  %-9s %8.2f (%s)  | %8.2f (%s)\n", $name,
                $median{wall}{$name}, $spread{wall}{$name}, $median{cpu}{$name}, $spread{cpu}{$name};
        }
        for my $kind ("wall", "cpu") {
            my ($fastest) = sort { $median{$kind}{$a} <=> $median{$kind}{$b} } @peers;
            printf "  %-4s dayspur / fastest peer (%s) = %.2f, dayspur / floor = %.2f, "
                . "test --notify / test = %.2f, test --once / test = %.2f\n", $kind, $fastest,
                $median{$kind}{dayspur} / $median{$kind}{$fastest}, $median{$kind}{dayspur} / $median{$kind}{floor},
                $median{$kind}{notify} / $median{$kind}{dayspur}, $median{$kind}{once} / $median{$kind}{dayspur};
        }
        print "\n";
        printf STDERR "%s %.4f %.4f\n", $_, $median{wall}{$_}, $median{cpu}{$_} for @order;
    ' "$work/times.$1" "$2" 2>"$work/medians.$1"
}

echo "Machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg); today is $(date +%F)."
echo
for name in 1 10 100 1000; do
    case $name in
        1 | 10) n=$rounds ;;
        100) n=$((rounds / 5)) ;;
        1000) n=$((rounds / 20)) ;;
    esac
    (( n >= 5 )) || n=5
    time_setup "$name" "$n"
    summary "$name" "$name file(s) of 400 events"
done

# The cost of one more file, from 1 to 1000, for Dayspur and the floor; and
# Dayspur with no settings file, its fixed start-up.
programs=(dayspur)
time_setup none "$rounds"
perl -e '
    my %m;
    for my $name (@ARGV[1 .. $#ARGV]) {
        open my $in, "<", "$ARGV[0]/medians.$name" or die;
        while (<$in>) { my ($p, $wall, $cpu) = split; $m{$name}{$p} = [$wall, $cpu] }
    }
    open my $in, "<", "$ARGV[0]/times.none" or die;
    my (@wall, @cpu);
    while (<$in>) { my ($p, $w, $c) = split; push @wall, $w; push @cpu, $c }
    @wall = sort { $a <=> $b } @wall;
    @cpu = sort { $a <=> $b } @cpu;
    printf "Dayspur with no settings file (its fixed start-up): %.2f ms wall clock, %.2f ms processor time\n",
        $wall[$#wall / 2] / 1000, $cpu[$#cpu / 2] / 1000;
    for my $p ("dayspur", "floor") {
        printf "Per further file (1 to 1000 files), %-7s: %.1f us wall clock, %.1f us processor time\n", $p,
            ($m{1000}{$p}[0] - $m{1}{$p}[0]) / 999 * 1000, ($m{1000}{$p}[1] - $m{1}{$p}[1]) / 999 * 1000;
    }
' "$work" 1 1000
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)."

# The goals beside what was reached, from the processor-time medians (the
# wall-clock ones in brackets).
echo
echo "Goals (processor time; wall clock in brackets):"
perl -e '
    my %m;
    for my $name (1, 10, 100, 1000) {
        open my $in, "<", "$ARGV[0]/medians.$name" or die;
        while (<$in>) { my ($p, $wall, $cpu) = split; $m{$name}{$p} = [$wall, $cpu] }
    }
    sub both { my ($f) = @_; sprintf "%.2f [%.2f]", $f->(1), $f->(0) }
    sub fastest { my ($n, $k) = @_; (sort { $a <=> $b } map { $m{$n}{$_}[$k] } qw(remind birthday gcal))[0] }
    printf "  test of one file / floor:                %s (aim 1.1 at most)\n",
        both(sub { $m{1}{dayspur}[$_[0]] / $m{1}{floor}[$_[0]] });
    printf "  each further file, 1 to 1000:            %.1f us [%.1f us] (aim 16 us at most; floor %.1f us)\n",
        ($m{1000}{dayspur}[1] - $m{1}{dayspur}[1]) / 999 * 1000, ($m{1000}{dayspur}[0] - $m{1}{dayspur}[0]) / 999 * 1000,
        ($m{1000}{floor}[1] - $m{1}{floor}[1]) / 999 * 1000;
    for my $n (10, 100, 1000) {
        printf "  test of %4d files / fastest peer:       %s (aim 0.5 at most)\n", $n,
            both(sub { $m{$n}{dayspur}[$_[0]] / fastest($n, $_[0]) });
    }
    for my $n (1, 10) {
        printf "  test --notify / test, %4d file(s):      %s (aim 1.2 at most)\n", $n,
            both(sub { $m{$n}{notify}[$_[0]] / $m{$n}{dayspur}[$_[0]] });
        printf "  test --once / test, %4d file(s):        %s (aim 1.2 at most)\n", $n,
            both(sub { $m{$n}{once}[$_[0]] / $m{$n}{dayspur}[$_[0]] });
    }
' "$work"

# Instructions of one run each, counted by callgrind, the dynamic loader's
# and the C library's included: a count that the other work on a busy
# machine does not move.
if command -v valgrind >/dev/null; then
    echo
    echo "Instructions of one run, one file (callgrind):"
    count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'; }
    d=$(count "$work/1/dayspur" test)
    n=$(count "$work/1/dayspur" test --notify)
    o=$(count "$work/1/dayspur" test --once)
    f=$(count "$work/startup_floor" "$work/1/dayspur.dat")
    perl -e 'my ($d, $n, $o, $f) = @ARGV;
        printf "  dayspur test %d, test --notify %d, test --once %d, floor %d\n", $d, $n, $o, $f;
        printf "  test / floor %.2f, test --notify / test %.2f, test --once / test %.2f\n", $d / $f, $n / $d, $o / $d;' \
        "$d" "$n" "$o" "$f"
fi

echo
echo "Most memory held by 'dayspur test' (maximum resident set):"
for name in none 1 1000; do
    kb=$( { /usr/bin/time -f %M "$work/$name/dayspur" test >/dev/null; } 2>&1 )
    printf "  %-18s %6d kB\n" "$([[ $name == none ]] && echo "no settings file" || echo "$name files")" "$kb"
done
