#!/usr/bin/env bash
# What a start with --once and --notify costs where it used to wait:
#  1. "dayspur test --once" with nothing new to record (the record is left
#     as it is) beside the same start that writes the record (a record of the
#     day before, so the day's reminders are recorded), RUNS runs each,
#     interleaved by hyperfine's order, with the record's file checked to be
#     untouched by the first;
#  2. "dayspur test --notify" of ten reminders against a notification
#     service that answers each call after 4 s, on a private session bus:
#     the wall time of SLOW_RUNS runs, and how many reminders became lines.
# Prints the load before and after and medians.
#
# usage: bench/once_bench.sh <build dir>
# RUNS (default 50) and SLOW_RUNS (default 3) set the runs.
set -euo pipefail

if [[ $# -ne 1 || ! -x $1/src/app/dayspur ]]; then
    echo "usage: $0 <build dir>" >&2
    exit 2
fi
build=$(readlink -f "$1")
runs=${RUNS:-50}
slow_runs=${SLOW_RUNS:-3}
work=$(mktemp -d /tmp/dayspur-once-bench-XXXXXX)
bus_pid=
cleanup() {
    [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
    jobs -p | xargs -r kill 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp "$build/src/app/dayspur" "$build/src/app/dayspur-window" "$work/"
today=$(date +%m-%d)
events=()
for n in $(seq 1 10); do events+=("Guest $n" "$((1980 + n))-$today"); done
"$build/tests/support/make_event_file" "$work/ten.evt" "${events[@]}"
printf '\r\n3\r\n3\r\nF\r\nF\r\nT\r\n%s\r\n' "$work/ten.evt" >"$work/dayspur.dat"
record=$work/dayspur.shown
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Machine: $(nproc) cores; load average before: $(cut -d' ' -f1-3 /proc/loadavg)."

# 1. Nothing new against a record to write.
env -i PATH="$PATH" HOME="$work" "$work/dayspur" test --once >/dev/null
cp "$record" "$work/today.shown"
yesterday=$(date -d yesterday +%Y-%m-%d)
sed "s/^day .*/day $yesterday/; s/^since .*/since $yesterday/; /^same /d" "$work/today.shown" >"$work/yesterday.shown"
before=$(stat -c '%i %Y.%y' "$record")
env -i PATH="$PATH" HOME="$work" "$work/dayspur" test --once >/dev/null
[[ $(stat -c '%i %Y.%y' "$record") == "$before" ]] || echo "NOTE: a start with nothing new wrote the record"
hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$work/once.json" \
    -n "test --once, nothing new (record left alone)" \
    --prepare "cp $work/today.shown $record" "env -i PATH=$PATH HOME=$work $work/dayspur test --once" \
    -n "test --once, ten reminders recorded (record written)" \
    --prepare "cp $work/yesterday.shown $record" "env -i PATH=$PATH HOME=$work $work/dayspur test --once" \
    >/dev/null 2>&1
perl -MJSON::PP -e '
    local $/; open my $in, "<", $ARGV[0] or die;
    for my $r (@{decode_json(<$in>)->{results}}) {
        printf "%-55s median %7.2f ms over %d runs\n", $r->{command}, $r->{median} * 1000, scalar @{$r->{times}};
    }' "$work/once.json"

# 2. A slow notification service on a bus of its own.
mkdir -p "$work/bus"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=$work/bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
CONF
coproc BUS { exec dbus-daemon --config-file="$work/bus.conf" --print-address --nofork --nopidfile 2>/dev/null; }
bus_pid=$BUS_PID
read -r address <&"${BUS[0]}"
DBUS_SESSION_BUS_ADDRESS=$address QT_QPA_PLATFORM=offscreen \
    "$build/tests/notification_service" "$work/calls.txt" 0 "" 4000 >"$work/service.out" 2>&1 &
for _ in $(seq 50); do grep -q ready "$work/service.out" 2>/dev/null && break; sleep 0.1; done
times=()
for i in $(seq 1 "$slow_runs"); do
    start=$(date +%s.%N)
    lines=$(env -i PATH="$PATH" HOME="$work" DBUS_SESSION_BUS_ADDRESS="$address" "$work/dayspur" test --notify 2>/dev/null | wc -l)
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
    echo "slow service, run $i: $(echo "$end - $start" | bc | cut -c1-5) s, $((10 - lines)) notifications taken, $lines lines"
    # Let the service answer what it was still working through.
    sleep 9
done
echo "test --notify, ten reminders, each call answered after 4 s: median $(printf '%s\n' "${times[@]}" | median | cut -c1-5) s over $slow_runs runs"
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)."
