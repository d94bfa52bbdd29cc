#!/usr/bin/env bash
# Writes the saved answers (config.xml) that the XML reader's tests read, as other programs write
# the same answers: Python's ElementTree (its default us-ascii, which writes every other character
# as a character reference, and UTF-8 with its declaration in single quotes), Python's minidom
# (toprettyxml), xmllint --format, xmllint --encode ISO-8859-1 (Latin-1 bytes under an encoding
# declaration, references for the rest), UTF-8 with a byte-order mark and CR LF line ends, and
# UTF-16 little-endian with its mark and CR LF (as a Windows editor saves "Unicode" text),
# ElementTree in Shift_JIS, EUC-JP, KOI8-R, ISO-8859-5, ISO-8859-15 and UTF-16, xmllint in Shift_JIS
# and KOI8-R, minidom with CDATA sections, and entities of a document type declaration. Every file
# holds the same answers; answers.txt lists them (name TAB value, one a line).
# Run once by hand when the answers change, and commit the files; the tests never run these
# programs. It needs python3 and xmllint (libxml2-utils), both installed by scripts/install-deps.sh.
#   scripts/make-xml-fixtures.sh [fixtures folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/installer/tutils/tests/fixtures/answers}
mkdir -p "$out"
py=/usr/bin/python3
[ -x "$py" ] || py=python3

"$py" - "$out" <<'PY'
import sys, xml.etree.ElementTree as ET, xml.dom.minidom as minidom
out = sys.argv[1]
answers = [
    ("INSTALLDIR", "C:\\Program Files\\Tarn Café\\Программы"),
    ("SERVER", "a&b <c> \"quoted\" 'single' Ελληνικά 中文 😀"),
    ("EMPTY", ""),
    ("NOTES", "first line\nsecond line"),
]
with open(out + "/answers.txt", "w", encoding="utf-8", newline="\n") as f:
    for name, value in answers:
        f.write(name + "\t" + value.replace("\n", "\\n") + "\n")

def tree():
    root = ET.Element("DefValues")
    for name, value in answers:
        v = ET.SubElement(root, "Value", {"Name": name, "DataType": "literal"})
        v.text = value
    return ET.ElementTree(root)

# ElementTree's defaults: us-ascii, no declaration, <Value .../> for the empty value.
tree().write(out + "/elementtree-ascii.xml")
t = tree()
ET.indent(t)
t.write(out + "/elementtree-utf8.xml", encoding="utf-8", xml_declaration=True)

# A minidom document of the answers, each value a node made by `text` (none for an empty value
# when `text` gives None).
def minidom_answers(text):
    doc = minidom.Document()
    root = doc.createElement("DefValues")
    doc.appendChild(root)
    for name, value in answers:
        v = doc.createElement("Value")
        v.setAttribute("Name", name)
        v.setAttribute("DataType", "literal")
        node = text(doc, value)
        if node is not None:
            v.appendChild(node)
        root.appendChild(v)
    return doc

# minidom: pretty-printed, <Value ...></Value> for the empty value as written below.
with open(out + "/minidom.xml", "wb") as f:
    doc = minidom_answers(lambda d, value: d.createTextNode(value) if value else None)
    f.write(doc.toprettyxml(indent="  ", encoding="utf-8"))

# By hand, as an editor on Windows saves it: single quotes, <a></a>, CR LF, a byte-order mark.
lines = ["<?xml version='1.0' encoding='UTF-8'?>", "<DefValues>"]
for name, value in answers:
    esc = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    lines.append("  <Value Name='%s' DataType='literal'>%s</Value>" % (name, esc))
lines.append("</DefValues>")
text = "\r\n".join(lines) + "\r\n"
with open(out + "/bom-crlf.xml", "wb") as f:
    f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))
with open(out + "/utf16le-crlf.xml", "wb") as f:
    f.write(text.replace("encoding='UTF-8'", "encoding='UTF-16'").encode("utf-16"))

# ElementTree in other encodings: the characters the encoding has as its bytes, the others as
# references (its xmlcharrefreplace), under a declaration naming the encoding.
for name, file in [("shift_jis", "elementtree-shift-jis.xml"), ("euc-jp", "elementtree-euc-jp.xml"),
                   ("koi8-r", "elementtree-koi8-r.xml"), ("iso-8859-5", "elementtree-iso-8859-5.xml"),
                   ("iso-8859-15", "elementtree-iso-8859-15.xml"),
                   ("utf-16", "elementtree-utf16.xml")]:
    tree().write(out + "/" + file, encoding=name, xml_declaration=True)

# minidom with every value in a CDATA section (its markup characters stand as they are in it).
with open(out + "/minidom-cdata.xml", "wb") as f:
    f.write(minidom_answers(lambda d, value: d.createCDATASection(value)).toxml(encoding="utf-8"))

# By hand: the maker's name and the folder's parts as entities of the document type declaration,
# one of them inside another; Python's own parser (expat) must read it to the same answers.
entities = (
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<!DOCTYPE DefValues [\n"
    "  <!ENTITY cafe 'Caf&#233;'>\n"
    "  <!ENTITY folder 'C:\\Program Files\\Tarn &cafe;'>\n"
    "]>\n<DefValues>\n")
for name, value in answers:
    esc = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    esc = esc.replace("C:\\Program Files\\Tarn Caf\u00e9", "&folder;")
    entities += ' <Value Name="%s" DataType="literal">%s</Value>\n' % (name, esc)
entities += "</DefValues>\n"
with open(out + "/entities.xml", "wb") as f:
    f.write(entities.encode("utf-8"))

# Every file reads back to the answers in Python's own parser (expat reads no multi-byte encoding
# itself: those files are decoded by Python's codec first, their declaration left out).
import re
for file, codec in [("elementtree-shift-jis.xml", "shift_jis"), ("elementtree-euc-jp.xml", "euc-jp"),
                    ("elementtree-koi8-r.xml", None), ("elementtree-iso-8859-5.xml", None),
                    ("elementtree-iso-8859-15.xml", None), ("elementtree-utf16.xml", None),
                    ("minidom-cdata.xml", None), ("entities.xml", None)]:
    if codec:
        text = open(out + "/" + file, "rb").read().decode(codec)
        root = ET.fromstring(re.sub(r"^<\?xml[^>]*\?>", "", text))
    else:
        root = ET.parse(out + "/" + file).getroot()
    read = [(v.get("Name"), v.text or "") for v in root]
    assert read == answers, (file, read)
PY

xmllint --format "$out/elementtree-ascii.xml" >"$out/xmllint-format.xml"
xmllint --encode ISO-8859-1 "$out/elementtree-ascii.xml" >"$out/xmllint-latin1.xml"
xmllint --encode Shift_JIS "$out/elementtree-ascii.xml" >"$out/xmllint-shift-jis.xml"
xmllint --encode KOI8-R "$out/elementtree-ascii.xml" >"$out/xmllint-koi8-r.xml"
echo "make-xml-fixtures: wrote $(ls "$out" | wc -l) files to $out ($("$py" --version), $(xmllint --version 2>&1 | head -n 1))"
