#!/usr/bin/env bash
# The committed terminal-column table, and the list of unassigned and newest code points that the
# column test reads, are what scripts/gen-terminal-columns.py makes from the Unicode data files of
# Debian's unicode-data package (scripts/install-deps.sh installs it). A check of the repository
# rather than a test: it reads the package's files, which the tests do not.
set -euo pipefail
cd "$(dirname "$0")/.."
data=/usr/share/unicode
[ -s "$data/EastAsianWidth.txt" ] || { echo "check-terminal-columns: install unicode-data" >&2; exit 1; }
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
python3 scripts/gen-terminal-columns.py "$data" "$made/table" "$made/assignment"
status=0
for pair in table:installer/tutils/TerminalColumnsTable.cpp \
  assignment:installer/tutils/tests/UnicodeAssignment.h; do
  if ! cmp -s "$made/${pair%%:*}" "${pair#*:}"; then
    echo "check-terminal-columns: ${pair#*:} is not what scripts/gen-terminal-columns.py makes:" \
      "run the script again" >&2
    status=1
  fi
done
[ "$status" = 0 ] || exit 1
echo "check-terminal-columns: the table and the test's list are what the script makes from $data"
