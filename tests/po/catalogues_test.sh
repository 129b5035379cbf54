#!/usr/bin/env bash
# The message catalogues: each one compiles with msgfmt --check, the
# template made again from the sources holds no text that po/dayspur.pot
# lacks, and every shipped language translates every text of the template,
# none of them fuzzy.
#   catalogues_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

bash "$source_dir/po/make_template.sh" "$source_dir" "$work/fresh.pot" || fail "the template cannot be made"
# Every text of the sources is in the template (msgcmp: each msgid of the
# second file must be in the first).
msgcmp --use-untranslated "$source_dir/po/dayspur.pot" "$work/fresh.pot" \
  || fail "po/dayspur.pot misses texts of the sources: run po/update.sh and translate them"

for language in $(grep -v '^#' "$source_dir/po/LINGUAS"); do
  po=$source_dir/po/$language.po
  [[ -f $po ]] || { fail "$language is in LINGUAS but po/$language.po is missing"; continue; }
  msgfmt --check --output-file=/dev/null "$po" || fail "po/$language.po does not compile"
  grep -q "^\"Language: $language\\\\n\"" "$po" || fail "po/$language.po names another language"
  # msgcmp fails on a text of the template the catalogue lacks or leaves
  # untranslated; msgfmt's statistics count what is fuzzy.
  msgcmp "$po" "$source_dir/po/dayspur.pot" || fail "po/$language.po is not complete"
  statistics=$(LC_ALL=C msgfmt --statistics --output-file=/dev/null "$po" 2>&1)
  [[ $statistics != *fuzzy* && $statistics != *untranslated* ]] || fail "po/$language.po: $statistics"
done
((failed == 0)) && echo "every catalogue compiles and is complete"
exit $failed
