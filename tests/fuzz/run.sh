#!/usr/bin/env bash
# Runs every fuzz target over its corpus (the seeds in the tree and what
# earlier runs added in the build folder), then fuzzes it for SECONDS.
#   bash tests/fuzz/run.sh BUILD_FOLDER SECONDS
# An input that fails is kept in BUILD_FOLDER/artifacts; copy it into
# tests/fuzz/corpus/<target>/ so that every later run tries it again.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
targets=(event_file settings integer_text date_text date_mask text vcard icalendar csv)

mkdir -p "$build/artifacts"
failed=0
for target in "${targets[@]}"; do
  grown="$build/corpus/$target"
  mkdir -p "$grown"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  # Lines and files longer than the readers' pieces need room.
  [[ $target == settings ]] && options+=(-max_len=20000)
  log="$build/$target.log"
  if "$build/${target}_fuzzer" "${options[@]}" "$grown" "$here/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-14s %10s inputs in %s s\n' "$target" "$runs" "$seconds"
  else
    echo "$target: FAILED (log: $log)"
    grep -E 'check failed|ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
    failed=1
  fi
done
exit $failed
