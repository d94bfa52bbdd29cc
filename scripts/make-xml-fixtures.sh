#!/usr/bin/env bash
# Writes the saved answers (config.xml) that the XML reader's tests read, as other programs write
# the same answers: Python's ElementTree (its default us-ascii, which writes every other character
# as a character reference, and UTF-8 with its declaration in single quotes), Python's minidom
# (toprettyxml), xmllint --format, xmllint --encode ISO-8859-1 (Latin-1 bytes under an encoding
# declaration, references for the rest), UTF-8 with a byte-order mark and CR LF line ends, and
# UTF-16 little-endian with its mark and CR LF (as a Windows editor saves "Unicode" text). Every
# file holds the same answers; answers.txt lists them (name TAB value, one a line).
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

# minidom: pretty-printed, <Value ...></Value> for the empty value as written below.
doc = minidom.Document()
root = doc.createElement("DefValues")
doc.appendChild(root)
for name, value in answers:
    v = doc.createElement("Value")
    v.setAttribute("Name", name)
    v.setAttribute("DataType", "literal")
    if value:
        v.appendChild(doc.createTextNode(value))
    root.appendChild(v)
with open(out + "/minidom.xml", "wb") as f:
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
PY

xmllint --format "$out/elementtree-ascii.xml" >"$out/xmllint-format.xml"
xmllint --encode ISO-8859-1 "$out/elementtree-ascii.xml" >"$out/xmllint-latin1.xml"
echo "make-xml-fixtures: wrote $(ls "$out" | wc -l) files to $out ($("$py" --version), $(xmllint --version 2>&1 | head -n 1))"
