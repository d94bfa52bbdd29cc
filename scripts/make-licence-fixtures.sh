#!/usr/bin/env bash
# Writes the licences of realistic length that the window's benchmark (bench/LicencePageBench.cpp)
# and its graphical tests show, as LibreOffice Writer writes them: a flat OpenDocument text made
# here (headings, paragraphs with bold and italic sentences, bulleted lists, tables, accented,
# Cyrillic and Greek words; the same every time), converted with soffice --headless --convert-to
# rtf:
#   licence-1-section-libreoffice.rtf    the opening and one section (about 6 KB, one page)
#   licence-32-sections-libreoffice.rtf  the opening and 32 sections (about 92 KB, 14 pages)
# Run once by hand when the generator changes, and commit the documents; the tests and the
# benchmark never run LibreOffice. It installs nothing: it needs the Debian package
# libreoffice-writer (or libreoffice-writer-nogui), which scripts/install-deps.sh leaves out on
# purpose.
#   scripts/make-licence-fixtures.sh [fixtures folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${1:-$here/installer/ui/rtf/tests/fixtures}
command -v soffice >/dev/null || {
  echo "make-licence-fixtures: install the Debian package libreoffice-writer first (apt-get install)" >&2
  exit 1
}
py=/usr/bin/python3
[ -x "$py" ] || py=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The document of that many sections (a fixed seed: the same text every time).
"$py" - "$work" <<'PY'
import random, sys
from xml.sax.saxutils import escape

work = sys.argv[1]
WORDS = ("licence software licensee licensor copy install use rights warranty liability damages "
         "agreement terms party parties notice law court data service update support fee payment "
         "period termination breach written consent third confidential information property "
         "renderer scene material texture SketchUp extension computer network server user").split()
EXTRA = ["café", "Überprüfung", "señor", "Müller’s", "Лицензия", "Ελληνικά", "€ 1 000",
         "“quoted”", "—"]

def document(sections):
    rnd = random.Random(7)

    def sentence(n):
        ws = [rnd.choice(WORDS) for _ in range(n)]
        if rnd.random() < 0.3:
            ws.insert(rnd.randrange(len(ws)), rnd.choice(EXTRA))
        s = " ".join(ws)
        return s[0].upper() + s[1:] + "."

    def paragraph():
        parts = []
        for _ in range(rnd.randint(2, 5)):
            s = escape(sentence(rnd.randint(8, 20)))
            r = rnd.random()
            if r < 0.15:
                s = '<text:span text:style-name="B">' + s + "</text:span>"
            elif r < 0.25:
                s = '<text:span text:style-name="I">' + s + "</text:span>"
            parts.append(s)
        return " ".join(parts)

    body = ['<text:h text:style-name="Heading_20_1" text:outline-level="1">End-User Licence '
            'Agreement</text:h>',
            '<text:p text:style-name="Text_20_body">Please read this <text:span '
            'text:style-name="B">licence agreement</text:span> carefully before installing the '
            '<text:span text:style-name="I">Tarn</text:span> renderer.</text:p>']
    for s in range(sections):
        body.append('<text:h text:style-name="Heading_20_2" text:outline-level="2">%d. %s</text:h>'
                    % (s + 1, escape(sentence(3)[:-1])))
        for _ in range(rnd.randint(2, 4)):
            body.append('<text:p text:style-name="Text_20_body">%s</text:p>' % paragraph())
        if s % 3 == 0:
            items = "".join('<text:list-item><text:p text:style-name="P1">%s</text:p>'
                            "</text:list-item>" % escape(sentence(rnd.randint(5, 12)))
                            for _ in range(rnd.randint(2, 4)))
            body.append('<text:list text:style-name="L1">%s</text:list>' % items)
        if s % 7 == 6:
            rows = "".join(
                '<table:table-row><table:table-cell office:value-type="string"><text:p>%s</text:p>'
                '</table:table-cell><table:table-cell office:value-type="string"><text:p>%s'
                "</text:p></table:table-cell></table:table-row>"
                % (escape(rnd.choice(WORDS).title()), escape(sentence(6))) for _ in range(3))
            body.append('<table:table table:name="T%d"><table:table-column '
                        'table:number-columns-repeated="2"/>%s</table:table>' % (s, rows))
    return """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•"><style:list-level-properties text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment text:label-followed-by="listtab" fo:margin-left="0.635cm" fo:text-indent="-0.635cm"/></style:list-level-properties></text:list-level-style-bullet></text:list-style>
</office:automatic-styles>
<office:body><office:text>
%s
</office:text></office:body></office:document>
""" % "\n".join(body)

for sections, name in [(1, "licence-1-section"), (32, "licence-32-sections")]:
    with open("%s/%s.fodt" % (work, name), "w", encoding="utf-8") as f:
        f.write(document(sections))
PY

# A profile of its own, so that a LibreOffice already running (or its lock) is not in the way.
timeout -k 10 300 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to rtf \
  --outdir "$work/out" "$work/licence-1-section.fodt" "$work/licence-32-sections.fodt" \
  >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }
for name in licence-1-section licence-32-sections; do
  [ -s "$work/out/$name.rtf" ] || { echo "make-licence-fixtures: $name.rtf was not written" >&2; exit 1; }
  cp "$work/out/$name.rtf" "$fixtures/$name-libreoffice.rtf"
  echo "make-licence-fixtures: wrote $fixtures/$name-libreoffice.rtf ($(wc -c <"$fixtures/$name-libreoffice.rtf") bytes, $(soffice --version | head -n 1))"
done
