#!/usr/bin/env bash
# The folders of src/ may use only the folders before them, in this order:
# host, calendar, events, reminders, startup, exchange (the core), notify, toolkit,
# window, app. The include path exposes all of src/, so this check is what keeps a
# file from including a header of a folder after its own, and the core from
# including Qt. It first plants such includes in a scratch copy, to show that
# it finds them, then checks the tree.
# usage: layering_test.sh <src folder>
set -euo pipefail
src=$(realpath "$1")
order=(host calendar events reminders startup exchange notify toolkit window app)
core_last=5 # exchange

rank() {
  local i
  for i in "${!order[@]}"; do
    [[ ${order[$i]} == "$1" ]] && { echo "$i"; return; }
  done
  echo -1
}

# Prints one line for every include that breaks the order in the tree.
violations() {
  local tree=$1 file folder own line number text target used
  while IFS= read -r file; do
    folder=${file#"$tree"/}
    folder=${folder%%/*}
    own=$(rank "$folder")
    if [[ $own -lt 0 ]]; then
      echo "${file#"$tree"/}: the folder $folder has no place in the order"
      continue
    fi
    while IFS= read -r line; do
      number=${line%%:*}
      text=${line#*:}
      if [[ $text =~ \"([^\"]*)\" ]]; then
        target=${BASH_REMATCH[1]}
        [[ $target == */* ]] || continue # beside the including file
        used=$(rank "${target%%/*}")
        if [[ $used -lt 0 || $used -gt $own ]]; then
          echo "${file#"$tree"/}:$number: $folder may not include $target"
        fi
      elif [[ $text =~ \<(Q[A-Za-z]*|Qt[A-Za-z]*/[^\>]*|q[a-z_]*\.h)\> && $own -le $core_last ]]; then
        echo "${file#"$tree"/}:$number: the core folder $folder may not include the Qt header ${BASH_REMATCH[1]}"
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
  done < <(find "$tree" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{host,calendar,toolkit,window,app,extra}
echo '#include "window/form1.h"' >"$scratch/calendar/up.cpp"
echo '#  include <QString>' >"$scratch/host/qt.h"
echo '#include <QtWidgets/QWidget>' >"$scratch/calendar/qt.cpp"
echo '#include "window/form1.h"' >"$scratch/toolkit/up.h"
echo '#include "gone/x.h"' >"$scratch/window/unknown.cpp"
echo '#include "x.h"' >"$scratch/extra/x.cpp"
printf '%s\n' '#include "window/form1.h"' '#include "toolkit/guard.h"' '#include "host/clock.h"' \
  '#include <QApplication>' '#include <string>' >"$scratch/app/main.cpp"
printf '%s\n' '#include "calendar/calendar.h"' '#include "beside.h"' '#include <queue>' >"$scratch/calendar/fine.cpp"
found=$(violations "$scratch")
expected="calendar/qt.cpp:1: the core folder calendar may not include the Qt header QtWidgets/QWidget
calendar/up.cpp:1: calendar may not include window/form1.h
extra/x.cpp: the folder extra has no place in the order
host/qt.h:1: the core folder host may not include the Qt header QString
toolkit/up.h:1: toolkit may not include window/form1.h
window/unknown.cpp:1: window may not include gone/x.h"
if [[ $found != "$expected" ]]; then
  echo "FAIL: the check itself found, in planted includes:" >&2
  echo "$found" >&2
  exit 1
fi

found=$(violations "$src")
if [[ -n $found ]]; then
  echo "FAIL: includes against the order ${order[*]}:" >&2
  echo "$found" >&2
  exit 1
fi
echo "PASS"
