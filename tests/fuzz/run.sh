#!/usr/bin/env bash
# Runs fuzz targets over their corpus (the seeds in the tree and what earlier
# runs added in the build folder), then fuzzes each for SECONDS; FUZZ_JOBS of
# them at once (by default one for each core), each on a core of its own.
# Without target names, every target.
#   [FUZZ_JOBS=N] bash tests/fuzz/run.sh BUILD_FOLDER SECONDS [TARGET...]
# Prints one line for each target, in the order given. An input that fails is
# kept in BUILD_FOLDER/artifacts; copy it into tests/fuzz/corpus/<target>/ so
# that every later run tries it again.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
targets=("$@")
((${#targets[@]})) || targets=(event_file settings integer_text date_text date_mask text vcard icalendar csv)

# fuzz <target>: one run, its output in <target>.log and its exit status in
# <target>.status.
fuzz() {
  local target=$1 status=0
  local grown="$build/corpus/$target"
  mkdir -p "$grown"
  local options=(-max_total_time="$seconds" -print_final_stats=1
                 -artifact_prefix="$build/artifacts/$target-")
  # Lines and files longer than the readers' pieces need room.
  [[ $target == settings ]] && options+=(-max_len=20000)
  # The readers of other programs' files read every input also grown to
  # 128 KiB (exchange_fuzz.h), in a few hundredths of a second when they are
  # linear; a path in the square of the size takes seconds there, and one
  # that holds memory in the square of it hundreds of megabytes. Both fail
  # the input.
  case $target in
    vcard|icalendar|csv) options+=(-timeout=2 -rss_limit_mb=768) ;;
    *) options+=(-timeout=10) ;;
  esac
  "$build/${target}_fuzzer" "${options[@]}" "$grown" "$here/corpus/$target" >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

at_once=${FUZZ_JOBS:-$(nproc)}
((at_once >= 1)) || at_once=1
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  rm -f "$build/$target.status"
  while (($(jobs -rp | wc -l) >= at_once)); do wait -n || true; done
  fuzz "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$build/$target.log"
  if [[ "$(cat "$build/$target.status" 2>/dev/null)" == 0 ]]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-14s %10s inputs in %s s\n' "$target" "$runs" "$seconds"
  else
    echo "$target: FAILED (log: $log)"
    grep -E 'check failed|ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
    failed=1
  fi
done
exit $failed
