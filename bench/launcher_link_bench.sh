#!/usr/bin/env bash
# Times "dayspur test" in a terminal (one listed file of 400 events, nothing
# due) with the program linked three ways from the same objects of a build:
#   dynamic       the C++ runtime and the C library as shared libraries
#   static-cxx    the C++ runtime linked in, the C library shared (as built)
#   static-pie    everything linked in
# Each round runs the three one after another with hyperfine, starting with
# another one each round; the rounds are pooled, and the script prints the
# load before and after, and each median with its quartiles.
#
# usage: bench/launcher_link_bench.sh <build dir> [rounds]
set -euo pipefail

if [[ $# -lt 1 || ! -d $1/src/app ]]; then
    echo "usage: $0 <build dir> [rounds]" >&2
    exit 2
fi
build=$(readlink -f "$1")
rounds=${2:-6}
for tool in hyperfine python3; do
    command -v "$tool" >/dev/null || { echo "$0: needs $tool" >&2; exit 2; }
done

work=$(mktemp -d /tmp/dayspur-link-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The program's link line as the build has it, without its output and its
# own link options.
app=$build/src/app
link=$(sed -e 's/ -o dayspur / /' -e 's/-static-libstdc++//; s/-static-libgcc//' "$app/CMakeFiles/dayspur.dir/link.txt")
variants=(dynamic static-cxx static-pie)
declare -A options=([dynamic]="" [static-cxx]="-static-libstdc++ -static-libgcc" [static-pie]="-static-pie")
for variant in "${variants[@]}"; do
    mkdir "$work/$variant"
    # shellcheck disable=SC2086
    (cd "$app" && $link ${options[$variant]} -o "$work/$variant/dayspur" 2>/dev/null)
done

# 400 events in January to September, days 10 to 18; nothing due on a date
# outside those, which the script checks.
events=()
for n in $(seq 400); do
    events+=("Guest $n" "19$((40 + n % 50))-0$((1 + n % 9))-1$((n % 9))")
done
"$build/tests/support/make_event_file" "$work/events.evt" "${events[@]}"
for variant in "${variants[@]}"; do
    printf '\r\n3\r\n3\r\nT\r\nT\r\nT\r\n%s\r\n' "$work/events.evt" >"$work/$variant/dayspur.dat"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/$variant/dayspur" test)
    [[ -z "$out" ]] || { echo "$0: something is due today; the bench needs a day outside the events" >&2; exit 1; }
done

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 0; round < rounds; round++)); do
    commands=()
    for ((i = 0; i < ${#variants[@]}; i++)); do
        variant=${variants[$(((i + round) % ${#variants[@]}))]}
        commands+=("$work/$variant/dayspur test")
    done
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        hyperfine -N -w 20 -r 300 --export-json "$work/round$round.json" "${commands[@]}" >/dev/null 2>"$work/hyperfine.log"
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$work" <<'EOF'
import collections, glob, json, statistics, sys
times = collections.defaultdict(list)
for path in glob.glob(sys.argv[1] + "/round*.json"):
    for result in json.load(open(path))["results"]:
        times[result["command"].split("/")[-2]] += result["times"]
for variant in ("dynamic", "static-cxx", "static-pie"):
    t = sorted(times[variant])
    n = len(t)
    print(f"{variant:11} {n} runs  median {statistics.median(t) * 1000:.3f} ms"
          f"  quartiles {t[n // 4] * 1000:.3f} to {t[3 * n // 4] * 1000:.3f} ms")
EOF
