#!/usr/bin/env bash
# Usage: tools/tidy.sh BUILD_DIR
#
# Runs clang-tidy with the checks of the repository's .clang-tidy over every
# .cpp file of src/, each compiled as BUILD_DIR/compile_commands.json says
# (any build configured from the top CMakeLists.txt writes it; it must be one
# with the window part, not DAYSPUR_CORE_ONLY, so that every file is in it),
# and checks that no source file of src/ has more than 600 lines, a limit
# clang-tidy has no check for. Prints every finding and exits 1 when there is
# any, 2 on a wrong call; 0 means src/ is clean.
#
# CLANG_TIDY names the clang-tidy to run (default clang-tidy-14, else
# clang-tidy); TIDY_JOBS how many run at once (default: the processors).
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "Usage: tools/tidy.sh BUILD_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" 2>/dev/null && pwd) || { echo "tidy.sh: $1: no such folder" >&2; exit 2; }
database="$build/compile_commands.json"
if [[ ! -f "$database" ]]; then
  echo "tidy.sh: $database is missing; configure the build with cmake first" >&2
  exit 2
fi
tidy=${CLANG_TIDY:-$(command -v clang-tidy-14 || command -v clang-tidy || true)}
if [[ -z "$tidy" ]]; then
  echo "tidy.sh: clang-tidy is not installed (tools/install_packages.sh installs it)" >&2
  exit 2
fi
jobs=${TIDY_JOBS:-$(nproc)}

cd "$root"
failed=0

# The file limit.
while IFS= read -r file; do
  lines=$(wc -l < "$file")
  if (( lines > 600 )); then
    echo "$file: $lines lines, more than the 600 a source file may have"
    failed=1
  fi
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

# Every source must be in the compile database, or it would go unchecked.
mapfile -t sources < <(find "$root/src" -type f -name '*.cpp' | sort)
for file in "${sources[@]}"; do
  if ! grep -qF "\"$file\"" "$database"; then
    echo "$file: not in $database (a build without the window part?)"
    failed=1
  fi
done

# The checks. A finding in a header shows once for each file that includes
# it; each is printed once.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! printf '%s\0' "${sources[@]}" \
    | xargs -0 -n 1 -P "$jobs" "$tidy" -p "$build" --quiet --warnings-as-errors='*' >"$report" 2>/dev/null; then
  failed=1
fi
if grep -qE '(warning|error):' "$report"; then
  failed=1
  awk '/^[^ ].*:[0-9]+:[0-9]+: (warning|error):/ { keep = !seen[$0]++ } keep' "$report"
fi

if (( failed )); then
  echo "tidy.sh: findings above" >&2
  exit 1
fi
echo "tidy.sh: src/ is clean"
