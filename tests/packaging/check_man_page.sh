#!/bin/sh
# The manual pages render without a warning and name this version; ravelin's documents every
# long option the decoder accepts.
#
#   check_man_page.sh SOURCE_DIR VERSION
set -e
source="$1"
version="$2"
page="$source/packaging/ravelin.1"
fail() { echo "FAIL: $*" >&2; exit 1; }

for manual in "$source"/packaging/*.1; do
  warnings="$(man --warnings -E UTF-8 -l "$manual" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$manual renders with warnings: $warnings"
  # groff's own checks, all warnings on.
  warnings="$(groff -man -ww -z -Tutf8 "$manual" 2>&1)"
  [ -z "$warnings" ] || fail "groff warns about $manual: $warnings"
  head -n 1 "$manual" | grep -q "\"Veltrane $version\"" ||
    fail "the title line of $manual does not name version $version"
done

options="$(sed -n 's/^ *{"\([a-z-]*\)", *\(no\|required\)_argument.*/\1/p' \
  "$source/decoder/decode_options.cpp")"
[ -n "$options" ] || fail "no options found in decode_options.cpp"
count=0
for option in $options; do
  # In the page every "-" of an option is written "\-"; the name must end there.
  escaped="$(printf '%s' "$option" | sed 's/-/\\\\-/g')"
  grep -Eq "\\\\-\\\\-$escaped([^a-z\\\\]|\$)" "$page" ||
    fail "--$option is not documented in ravelin.1"
  count=$((count + 1))
done
echo "manual page checked: $count options documented"
