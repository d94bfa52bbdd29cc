#!/usr/bin/env bash
# Writes the RTF documents of real word processors that the RTF reader's tests read, from their
# source in installer/ui/rtf/tests/fixtures/terms.fodt (a flat OpenDocument text with a table, a
# link, a field, a footnote, hidden text and a page break):
#   terms-libreoffice.rtf  LibreOffice Writer: soffice --headless --convert-to rtf
#   terms-abiword.rtf      AbiWord: abiword --to=rtf, from the .odt LibreOffice makes of the source
#                          (AbiWord does not read flat OpenDocument files)
# and the same of world.fodt (Cyrillic, Greek and CJK text, a long line, tabs, empty paragraphs, a
# bulleted and a numbered list), with LibreOffice's plain-text exports of it:
#   world-libreoffice.rtf, world-abiword.rtf
#   world-utf8.txt         soffice --convert-to "txt:Text (encoded):UTF8,LF"
#   world-utf16.txt        soffice --convert-to "txt:Text (encoded):UNICODE,CRLF": UTF-16
#                          little-endian after its byte-order mark, CR LF line ends, as a Windows
#                          editor saves "Unicode" text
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

for doc in terms world; do
  cp "$fixtures/$doc.fodt" "$work/$doc.fodt"
  soffice_run --convert-to rtf --outdir "$work" "$work/$doc.fodt"
  soffice_run --convert-to odt --outdir "$work" "$work/$doc.fodt"
  # AbiWord prints warnings of its metadata library on standard output; only the file counts.
  timeout -k 10 180 abiword --to=rtf -o "$work/$doc-abiword.rtf" "$work/$doc.odt" >"$work/abiword.log" 2>&1 ||
    { cat "$work/abiword.log" >&2; exit 1; }
  for f in "$work/$doc.rtf" "$work/$doc-abiword.rtf"; do
    [ -s "$f" ] || { echo "make-rtf-fixtures: $f was not written" >&2; exit 1; }
  done
  cp "$work/$doc.rtf" "$fixtures/$doc-libreoffice.rtf"
  cp "$work/$doc-abiword.rtf" "$fixtures/$doc-abiword.rtf"
  echo "make-rtf-fixtures: wrote $fixtures/$doc-libreoffice.rtf ($(soffice --version | head -n 1))"
  echo "make-rtf-fixtures: wrote $fixtures/$doc-abiword.rtf (AbiWord $(abiword --version 2>/dev/null | head -n 1))"
done
mkdir "$work/txt"
soffice_run --convert-to "txt:Text (encoded):UTF8,LF" --outdir "$work/txt" "$work/world.fodt"
mv "$work/txt/world.txt" "$fixtures/world-utf8.txt"
soffice_run --convert-to "txt:Text (encoded):UNICODE,CRLF" --outdir "$work/txt" "$work/world.fodt"
mv "$work/txt/world.txt" "$fixtures/world-utf16.txt"
echo "make-rtf-fixtures: wrote $fixtures/world-utf8.txt and world-utf16.txt"
