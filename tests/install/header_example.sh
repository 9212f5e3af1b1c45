#!/usr/bin/env bash
# Prints the example of a public header (the code between @code and @endcode
# of its first comment) as a C file.
#   header_example.sh HEADER
set -euo pipefail
sed -n '/^ \* @code/,/^ \* @endcode/p' "$1" | sed '1d;$d' | sed 's/^ \*\( \{0,5\}\)//'
