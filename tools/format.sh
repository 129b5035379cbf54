#!/usr/bin/env bash
# Usage: tools/format.sh [--check]
#
# Formats every C++ source of the tree (*.cpp and *.h) in place with
# clang-format and the repository's .clang-format. With --check nothing is
# changed: the files that differ from their formatted form are listed, and
# the status is 1 when there is any (2 on a wrong call or no clang-format).
#
# The files are those git tracks, or in a tree without git (an archive of
# it) every one under src/, tests/, bench/, packaging/ and tools/.
# CLANG_FORMAT names the clang-format to run (default clang-format-14, else
# clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "Usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
format=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [[ -z "$format" ]]; then
  echo "format.sh: clang-format is not installed (tools/install_packages.sh installs it)" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench packaging tools -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

if ((!check)); then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 20 -P "$(nproc)" "$format" -i
  exit 0
fi

# Each file that its formatted form differs from, one name a line.
differs=$(printf '%s\0' "${files[@]}" |
  xargs -0 -r -n 1 -P "$(nproc)" sh -c '"$1" "$2" | cmp -s - "$2" || echo "$2"' format "$format" | sort)
if [[ -n "$differs" ]]; then
  echo "format.sh: these files are not formatted (make format formats them):"
  echo "$differs"
  exit 1
fi
echo "format.sh: ${#files[@]} files, all formatted"
