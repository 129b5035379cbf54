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

# The suites share one budget of jobs, so that no more than <jobs> run at
# once in all: the package's check is one, the fuzz targets get a quarter
# of the budget, and the two test folders half each of the rest. A budget
# under four runs the suites one after another, each with all of it.
if ((jobs >= 4)); then
  together=1 fuzz_jobs=$((jobs / 4))
  sanitized_jobs=$(((jobs - 1 - fuzz_jobs) / 2))
  build_jobs=$((jobs - 1 - fuzz_jobs - sanitized_jobs))
else
  together=0 fuzz_jobs=$jobs sanitized_jobs=$jobs build_jobs=$jobs
fi
without_sanitizers=(env -u ASAN_OPTIONS -u UBSAN_OPTIONS -u LSAN_OPTIONS)

# The install tests make a build of their own, without the sanitizers; they
# run in the build folder.
sanitized_suite() { cd "$sanitized" && ctest --output-on-failure -j "$sanitized_jobs" -LE '^install$'; }
deb_suite() { "${without_sanitizers[@]}" bash "$here/packaging/deb_test.sh" "$deb"; }
fuzz_suite() { "${without_sanitizers[@]}" FUZZ_JOBS="$fuzz_jobs" bash "$here/fuzz/run.sh" "$fuzz" "$seconds"; }
build_suite() { cd "$build" && "${without_sanitizers[@]}" ctest --output-on-failure -j "$build_jobs"; }

# background <name> <suite>: runs the suite to a log, at once or, with a
# small budget, now; its status is waited for by name.
declare -A job
background() {
  if ((together)); then
    ("$2") >"$logs/$1" 2>&1 &
    job[$1]=$!
  else
    local status=0
    ("$2") >"$logs/$1" 2>&1 || status=$?
    (exit "$status") &
    job[$1]=$!
  fi
}
background sanitized sanitized_suite
background deb deb_suite
background fuzz fuzz_suite
(build_suite)
tests=$?

failed=()
((tests == 0)) || failed+=("the tests in $build")
wait "${job[sanitized]}" || failed+=("the sanitized tests in $sanitized")
wait "${job[deb]}" || failed+=("the check of $deb")
wait "${job[fuzz]}" || failed+=("the fuzz targets")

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
