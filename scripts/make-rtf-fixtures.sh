#!/usr/bin/env bash
# Writes the RTF documents of real word processors that the RTF reader's tests read, from their
# source in installer/ui/rtf/tests/fixtures/terms.fodt (a flat OpenDocument text with a table, a
# link, a field, a footnote, hidden text and a page break):
#   terms-libreoffice.rtf  LibreOffice Writer: soffice --headless --convert-to rtf
#   terms-abiword.rtf      AbiWord: abiword --to=rtf, from the .odt LibreOffice makes of the source
#                          (AbiWord does not read flat OpenDocument files)
# Run once by hand when the source changes, and commit the documents; the tests never run these
# programs. It installs nothing: it needs the Debian packages libreoffice-writer (soffice) and
# abiword, which scripts/install-deps.sh leaves out on purpose.
#   scripts/make-rtf-fixtures.sh [fixtures folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${1:-$here/installer/ui/rtf/tests/fixtures}
missing=()
command -v soffice >/dev/null || missing+=(libreoffice-writer)
command -v abiword >/dev/null || missing+=(abiword)
if [ ${#missing[@]} -ne 0 ]; then
  echo "make-rtf-fixtures: install the Debian packages ${missing[*]} first (apt-get install)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A profile of its own, so that a LibreOffice already running (or its lock) is not in the way.
soffice_run() {
  timeout -k 10 180 soffice -env:UserInstallation="file://$work/profile" --headless "$@" \
    >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; return 1; }
}

cp "$fixtures/terms.fodt" "$work/terms.fodt"
soffice_run --convert-to rtf --outdir "$work" "$work/terms.fodt"
soffice_run --convert-to odt --outdir "$work" "$work/terms.fodt"
# AbiWord prints warnings of its metadata library on standard output; only the file counts.
timeout -k 10 180 abiword --to=rtf -o "$work/terms-abiword.rtf" "$work/terms.odt" >"$work/abiword.log" 2>&1 ||
  { cat "$work/abiword.log" >&2; exit 1; }
for f in "$work/terms.rtf" "$work/terms-abiword.rtf"; do
  [ -s "$f" ] || { echo "make-rtf-fixtures: $f was not written" >&2; exit 1; }
done
cp "$work/terms.rtf" "$fixtures/terms-libreoffice.rtf"
cp "$work/terms-abiword.rtf" "$fixtures/terms-abiword.rtf"
echo "make-rtf-fixtures: wrote $fixtures/terms-libreoffice.rtf ($(soffice --version | head -n 1))"
echo "make-rtf-fixtures: wrote $fixtures/terms-abiword.rtf (AbiWord $(abiword --version 2>/dev/null | head -n 1))"
