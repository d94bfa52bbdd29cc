#!/usr/bin/env bash
# The committed terminal-column table is what scripts/gen-terminal-columns.py makes from the Unicode
# data files of Debian's unicode-data package (scripts/install-deps.sh installs it). A check of the
# repository rather than a test: it reads the package's files, which the tests do not.
set -euo pipefail
cd "$(dirname "$0")/.."
data=/usr/share/unicode
[ -s "$data/EastAsianWidth.txt" ] || { echo "check-terminal-columns: install unicode-data" >&2; exit 1; }
made=$(mktemp)
trap 'rm -f "$made"' EXIT
python3 scripts/gen-terminal-columns.py "$data" "$made"
if ! cmp -s "$made" installer/tutils/TerminalColumnsTable.cpp; then
  echo "check-terminal-columns: installer/tutils/TerminalColumnsTable.cpp is not what" \
    "scripts/gen-terminal-columns.py makes: run the script again" >&2
  exit 1
fi
echo "check-terminal-columns: the table is what the script makes from $data"
