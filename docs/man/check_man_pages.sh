#!/usr/bin/env bash
# Renders each man page as man(1) would show it and fails on any warning of
# the formatter, on an empty page, or on a page without its main sections.
#   check_man_pages.sh MAN PAGE...
set -euo pipefail
man=$1
shift
status=0
for page in "$@"; do
  name=$(basename "$page")
  errors=$(mktemp)
  if ! text=$(MANWIDTH=80 "$man" --warnings -l "$page" 2>"$errors"); then
    echo "$name: man failed" >&2
    status=1
  fi
  if [[ -s $errors ]]; then
    echo "$name: warnings while rendering:" >&2
    cat "$errors" >&2
    status=1
  fi
  rm -f "$errors"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS EXAMPLES "EXIT STATUS" "SEE ALSO"; do
    if ! grep -q "^$section\$" <<<"$text"; then
      echo "$name: no $section section" >&2
      status=1
    fi
  done
  echo "$name: $(wc -l <<<"$text") lines"
done
exit $status
