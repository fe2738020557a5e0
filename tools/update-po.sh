#!/usr/bin/env bash
# Gathers the texts of the companion's messages (those inside Tr() and TrCount() in cli/) into
# each catalogue cli/po/LANG.po: a new text comes in untranslated (it stays English until its
# words are written), a changed one is marked fuzzy, a gone one is kept at the end as obsolete.
# The reasons' words are not gathered: the build takes them from the window's tables.
#   tools/update-po.sh
set -euo pipefail
cd "$(dirname "$0")/.."
template=$(mktemp --suffix=.pot)
trap 'rm -f "$template"' EXIT
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Tr --keyword=TrCount:1,2 \
  --add-comments=TRANSLATORS: --no-wrap --no-location --sort-by-file --package-name=sonikor-cli \
  --output="$template" cli/*.cpp cli/*.h
for catalogue in cli/po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap "$catalogue" "$template"
  # The date of the template would change every catalogue at every run.
  sed -i '/^"POT-Creation-Date: /d' "$catalogue"
done
