#!/usr/bin/env bash
# Installs the Debian packages that building and running Dayspur need, and
# with "all" (the default) also those that testing, checking and packaging
# need, when any of them is missing. Uses sudo when not run as root.
#   tools/install_packages.sh [run | all]
set -euo pipefail

# What building the program and its window part and running them need:
# ./dev run installs these and nothing more. A package the build or a run
# needs goes here; one only a test, a check or the package needs goes below.
run_packages=(
  g++ cmake make pkg-config
  qt6-base-dev libical-dev libsystemd-dev
  gettext qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2
)

# What the tests, the benchmarks, the fuzz targets, the format and tidy
# checks and the Debian package need besides: ./dev test and the other
# targets of the Makefile install these too.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  faketime locales-all
  xvfb xauth xdotool imagemagick x11-utils openbox hyperfine
  desktop-file-utils appstream man-db librsvg2-bin dpkg-dev file
  clang libclang-rt-14-dev clang-tidy clang-format
  dbus-daemon
  lintian shared-mime-info weston qt6-wayland libglib2.0-bin
  python3-icalendar
  fonts-ipafont-gothic
  strace valgrind
)

case "${1:-all}" in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "Usage: tools/install_packages.sh [run | all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
