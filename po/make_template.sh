#!/usr/bin/env bash
# Writes the template of every text the sources give to the catalogue.
#   po/make_template.sh SOURCE_DIR OUTPUT.pot
# The keywords are those of src/host/translate.h and src/toolkit/translated.h;
# the launcher, the autostart entry and the metainfo give theirs by the
# desktop entry's and AppStream's own rules.
set -euo pipefail
source_dir=$1
output=$2
cd "$source_dir"
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
mapfile -t packaging < <(find packaging -name '*.desktop.in' -o -name '*.metainfo.xml.in' | LC_ALL=C sort)
xgettext --language=C++ --from-code=UTF-8 --keyword --keyword=Tr --keyword=TrN:1,2 --keyword=TrMark \
  --keyword=QTr --add-comments=TRANSLATORS: --add-location=file --no-wrap --sort-by-file \
  --package-name=Dayspur --msgid-bugs-address=developers@dayspur.org \
  --copyright-holder="Dayspur developers" -o "$output" "${sources[@]}"
xgettext --join-existing --from-code=UTF-8 --add-location=file --no-wrap -o "$output" "${packaging[@]}"
# No creation date, so that the template changes only when a text does.
sed -i -e 's/charset=CHARSET/charset=UTF-8/' -e '/^"POT-Creation-Date:/d' "$output"
