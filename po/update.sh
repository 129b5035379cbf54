#!/usr/bin/env bash
# Makes po/dayspur.pot again from the sources and merges it into every
# catalogue, which keeps their translations and marks what changed as fuzzy.
#   po/update.sh [SOURCE_DIR]
set -euo pipefail
source_dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$source_dir"
bash po/make_template.sh . po/dayspur.pot
for language in $(grep -v '^#' po/LINGUAS); do
  msgmerge --quiet --update --backup=none --no-wrap --add-location=file "po/$language.po" po/dayspur.pot
done
