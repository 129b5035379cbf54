#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev fonts-dejavu-core fonts-liberation2 faketime locales-all
  xvfb xauth xdotool imagemagick x11-utils openbox hyperfine
  desktop-file-utils appstream man-db librsvg2-bin dpkg-dev file
  clang libclang-rt-14-dev clang-tidy clang-format
  dbus-daemon
  lintian shared-mime-info weston qt6-wayland libglib2.0-bin
  libical-dev python3-icalendar
  libsystemd-dev
  gettext qt6-translations-l10n fonts-ipafont-gothic
)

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
