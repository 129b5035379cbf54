#!/usr/bin/env bash
# The suites of "make test", run at once once everything is built: the tests
# of the build folder (their output shown as they run), the sanitized tests,
# the Debian package's check and the fuzz targets (each to a log, shown when
# it fails, its summary after). The last line says what passed.
# usage: run_all.sh <build> <sanitize build> <package.deb> <fuzz build> <fuzz seconds> <jobs>
# The sanitizers' options come in the environment; only the sanitized tests
# run with them.
set -uo pipefail
build=$1 sanitized=$2 deb=$3 fuzz=$4 seconds=$5 jobs=$6
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# The install tests make a build of their own, without the sanitizers; they
# run in the build folder.
(cd "$sanitized" && ctest --output-on-failure -j "$jobs" -LE '^install$') >"$logs/sanitized" 2>&1 &
sanitized_job=$!
env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS bash "$here/packaging/deb_test.sh" "$deb" >"$logs/deb" 2>&1 &
deb_job=$!
env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS bash "$here/fuzz/run.sh" "$fuzz" "$seconds" >"$logs/fuzz" 2>&1 &
fuzz_job=$!
(cd "$build" && env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS ctest --output-on-failure -j "$jobs")
tests=$?

failed=()
((tests == 0)) || failed+=("the tests in $build")
wait "$sanitized_job" || failed+=("the sanitized tests in $sanitized")
wait "$deb_job" || failed+=("the check of $deb")
wait "$fuzz_job" || failed+=("the fuzz targets")

echo
echo "Sanitized tests in $sanitized:"
if [[ " ${failed[*]} " == *" the sanitized tests "* ]]; then
  cat "$logs/sanitized"
else
  grep -E 'tests passed|Total Test time' "$logs/sanitized"
fi
echo "Debian package: $(tail -n 1 "$logs/deb")"
[[ " ${failed[*]} " == *" the check of "* ]] && cat "$logs/deb"
echo "Fuzz targets:"
cat "$logs/fuzz"
echo
if ((${#failed[@]} > 0)); then
  joined=$(printf '%s, ' "${failed[@]}")
  echo "make test: FAILED: ${joined%, }"
  exit 1
fi
echo "make test: all passed: the tests in $build, the sanitized tests in $sanitized, the Debian package's check and the fuzz targets"
