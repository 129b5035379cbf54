#!/usr/bin/env bash
# Builds the Debian package in one brand-new Debian 12 and installs it in
# another, both made by ../shared/tools/fresh-debian from the committed tree
# (commit first). Needs root.
# usage: tools/check_deb_on_fresh_debian.sh
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=${FRESH_DEBIAN:-../shared/tools/fresh-debian}
carry=$(mktemp -d)
trap 'rm -rf "$carry"' EXIT

# The first copy is kept, to take the package out of it.
"$fresh" --keep -- ./dev deb 2>&1 | tee "$carry/build.log" | tail -n 5
kept=$(sed -n 's/^fresh-debian: kept //p' "$carry/build.log")
[[ -d "$kept" ]] || { echo "the package was not built" >&2; exit 1; }
cp "$kept"/root/project/build-deb/dayspur_*.deb "$carry/"
if grep -q " $kept/" /proc/mounts; then
  echo "$kept still has file systems mounted; left in place" >&2
else
  rm -rf "$kept"
fi
rm "$carry/build.log"

# The second copy gets the package and the check as the tree it works in.
cp tools/check_installed_deb.sh tests/support/wait.sh "$carry/"
git -C "$carry" init -q
git -C "$carry" add .
git -C "$carry" -c user.name=check -c user.email=check@localhost commit -q -m "the package to install"
# fresh-debian's root folder is a private temporary folder (mode 0700); a
# Debian system's is 0755, and the unprivileged person needs that.
"$fresh" --repo "$carry" -- sh -c 'chmod 755 / && bash check_installed_deb.sh'
