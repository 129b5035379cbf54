#!/usr/bin/env bash
# Each folder of src/ is a room with one job, and may include only the rooms
# that the map in CONTRIBUTING.md allows it; the core rooms include no Qt.
# The include path exposes all of src/, so this check is what keeps a file
# from including a header the map does not allow. It first plants such
# includes in a scratch copy against a small map, to show that it finds
# them, then checks the tree against the real map.
# usage: layering_test.sh <src folder> <CONTRIBUTING.md>
set -euo pipefail
src=$(realpath "$1")
map_file=$(realpath "$2")

# The map: the lines of the fenced block "```map", each "room kind: rooms".
declare -A kind allowed
read_map() {
  kind=() allowed=()
  local line room rest
  while IFS= read -r line; do
    [[ $line =~ ^([a-z_]+)[[:space:]]+(core|qt):(.*)$ ]] || continue
    room=${BASH_REMATCH[1]}
    kind[$room]=${BASH_REMATCH[2]}
    rest=${BASH_REMATCH[3]}
    allowed[$room]=" ${rest//,/ } "
  done < <(sed -n '/^```map$/,/^```$/p' "$1")
  if ((${#kind[@]} == 0)); then
    echo "FAIL: $1 holds no map of rooms" >&2
    exit 1
  fi
}

# Prints one line for every include that the map does not allow.
violations() {
  local tree=$1 file room line number text target used
  while IFS= read -r file; do
    room=${file#"$tree"/}
    room=${room%%/*}
    if [[ -z ${kind[$room]:-} ]]; then
      echo "${file#"$tree"/}: the folder $room is no room of the map"
      continue
    fi
    while IFS= read -r line; do
      number=${line%%:*}
      text=${line#*:}
      if [[ $text =~ \"([^\"]*)\" ]]; then
        target=${BASH_REMATCH[1]}
        [[ $target == */* ]] || continue # beside the including file
        used=${target%%/*}
        [[ $used == "$room" || ${allowed[$room]} == *" $used "* ]] ||
          echo "${file#"$tree"/}:$number: $room may not include $target"
      elif [[ $text =~ \<(Q[A-Za-z]*|Qt[A-Za-z]*/[^\>]*|q[a-z_]*\.h)\> && ${kind[$room]} == core ]]; then
        echo "${file#"$tree"/}:$number: the core room $room may not include the Qt header ${BASH_REMATCH[1]}"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$tree" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/src/{host,calendar,toolkit,window,app,extra}
cat >"$scratch/map.md" <<'MAP'
```map
host       core:
calendar   core: host
toolkit    qt:   host
window     qt:   host, calendar, toolkit
app        qt:   host, calendar, toolkit, window
```
MAP
tree=$scratch/src
echo '#include "window/form1.h"' >"$tree/calendar/up.cpp"
echo '#  include <QString>' >"$tree/host/qt.h"
echo '#include <QtWidgets/QWidget>' >"$tree/calendar/qt.cpp"
echo '#include "window/form1.h"' >"$tree/toolkit/up.h"
echo '#include "calendar/calendar.h"' >"$tree/toolkit/aside.h"
echo '#include "gone/x.h"' >"$tree/window/unknown.cpp"
echo '#include "x.h"' >"$tree/extra/x.cpp"
printf '%s\n' '#include "window/form1.h"' '#include "toolkit/guard.h"' '#include "host/clock.h"' \
  '#include <QApplication>' '#include <string>' >"$tree/app/main.cpp"
printf '%s\n' '#include "calendar/calendar.h"' '#include "beside.h"' '#include <queue>' >"$tree/calendar/fine.cpp"
read_map "$scratch/map.md"
found=$(violations "$tree")
expected="calendar/qt.cpp:1: the core room calendar may not include the Qt header QtWidgets/QWidget
calendar/up.cpp:1: calendar may not include window/form1.h
extra/x.cpp: the folder extra is no room of the map
host/qt.h:1: the core room host may not include the Qt header QString
toolkit/aside.h:1: toolkit may not include calendar/calendar.h
toolkit/up.h:1: toolkit may not include window/form1.h
window/unknown.cpp:1: window may not include gone/x.h"
if [[ $found != "$expected" ]]; then
  echo "FAIL: the check itself found, in planted includes:" >&2
  echo "$found" >&2
  exit 1
fi

read_map "$map_file"
found=$(violations "$src")
if [[ -n $found ]]; then
  echo "FAIL: includes that the map in $map_file does not allow:" >&2
  echo "$found" >&2
  exit 1
fi
echo "PASS"
