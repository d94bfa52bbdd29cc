#!/usr/bin/env python3
"""Writes installer/tutils/TerminalColumnsTable.cpp: the columns a terminal gives each Unicode
character, from the Unicode data files of Debian's unicode-data package.

    scripts/gen-terminal-columns.py [data folder (default /usr/share/unicode)] [table file]
                                    [assignment file]

Without output files the table goes to the place above in the repository, and the assignment file
to installer/tutils/tests/UnicodeAssignment.h: the code points Unicode assigns no character and
those it assigned first in the table's version, which the column test needs to name the classes of
code points where the table and Debian 12's C library differ. The rules, first match wins:
  - control characters (general category Cc): 0;
  - nonspacing and enclosing marks and format characters (Mn, Me, Cf): 0, except the soft hyphen
    and the prepended concatenation marks (PropList.txt), which a terminal draws: 1;
  - the conjoining vowels and final consonants of Hangul (Hangul_Syllable_Type V and T), which join
    the leading consonant's cell: 0;
  - the code points whose columns Debian 12's C library (glibc 2.36) gives otherwise than the rules
    below, which its terminals follow (tmux 3.3a and xterm 379 draw by its wcwidth): the circled
    numbers on black squares U+3248..324F (ambiguous in Unicode 15) and the Yijing hexagram symbols
    U+4DC0..4DFF (neutral in Unicode 15): 2; the regional indicators U+1F1E6..1F1FF
    (Emoji_Presentation): 1;
  - East_Asian_Width W or F (also the unlisted code points that EastAsianWidth.txt says default
    to W) and Emoji_Presentation: 2;
  - every other code point: 1.
The table lists the ranges of 0 and 2 columns, in ascending order.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "installer", "tutils", "TerminalColumnsTable.cpp")
DEFAULT_ASSIGNMENT_OUT = os.path.join(ROOT, "installer", "tutils", "tests", "UnicodeAssignment.h")

# Code points whose columns the C library of Debian 12 gives otherwise than Unicode 15's properties
# would, drawn as it says by the terminals that follow it: (first, last, columns).
C_LIBRARY_COLUMNS = [
    (0x3248, 0x324F, 2),
    (0x4DC0, 0x4DFF, 2),
    (0x1F1E6, 0x1F1FF, 1),
]


def property_ranges(path, keep):
    """(first, last, value) for every data line whose fields keep() accepts (value: its result)."""
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [x.strip() for x in data.split(";")]
            value = keep(fields)
            if value is None:
                continue
            bounds = fields[0].split("..")
            out.append((int(bounds[0], 16), int(bounds[-1], 16), value))
    return out


def general_categories(path):
    """The general category of every assigned code point (ranges given by First/Last pairs)."""
    categories = {}
    with open(path, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split(";") for line in f if line.strip()]
    i = 0
    while i < len(rows):
        code, name, category = int(rows[i][0], 16), rows[i][1], rows[i][2]
        if name.endswith(", First>"):
            last = int(rows[i + 1][0], 16)
            for c in range(code, last + 1):
                categories[c] = category
            i += 2
            continue
        categories[code] = category
        i += 1
    return categories


def wide_defaults(path):
    """The ranges the header of EastAsianWidth.txt says default to W when unlisted."""
    ranges = []
    with open(path, encoding="utf-8") as f:
        header = []
        for line in f:
            if not line.startswith("#"):
                break
            header.append(line)
    text = "".join(header)
    section = text.split('default to "W"', 1)[1] if 'default to "W"' in text else ""
    for first, last in re.findall(r"U\+([0-9A-F]{4,6})\.\.U\+([0-9A-F]{4,6})", section):
        ranges.append((int(first, 16), int(last, 16)))
    return ranges


def unicode_version(path):
    with open(path, encoding="utf-8") as f:
        first = f.readline()
    match = re.search(r"-(\d+\.\d+\.\d+)\.txt", first)
    if not match:
        sys.exit("gen-terminal-columns: no version in the first line of " + path)
    return match.group(1)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    out_path = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUT
    assignment_path = sys.argv[3] if len(sys.argv) > 3 else DEFAULT_ASSIGNMENT_OUT
    eaw_path = os.path.join(data, "EastAsianWidth.txt")
    version = unicode_version(eaw_path)

    width = {}
    for first, last in wide_defaults(eaw_path):
        for c in range(first, last + 1):
            width[c] = 2
    for first, last, value in property_ranges(eaw_path, lambda f: f[1]):
        for c in range(first, last + 1):
            width[c] = 2 if value in ("W", "F") else 1
    emoji = os.path.join(data, "emoji", "emoji-data.txt")
    for first, last, _ in property_ranges(
            emoji, lambda f: True if f[1] == "Emoji_Presentation" else None):
        for c in range(first, last + 1):
            width[c] = 2
    for first, last, columns in C_LIBRARY_COLUMNS:
        for c in range(first, last + 1):
            width[c] = columns
    for first, last, _ in property_ranges(
            os.path.join(data, "HangulSyllableType.txt"),
            lambda f: True if f[1] in ("V", "T") else None):
        for c in range(first, last + 1):
            width[c] = 0
    visible_format = {0x00AD}
    for first, last, _ in property_ranges(
            os.path.join(data, "PropList.txt"),
            lambda f: True if f[1] == "Prepended_Concatenation_Mark" else None):
        visible_format.update(range(first, last + 1))
    for c, category in general_categories(os.path.join(data, "UnicodeData.txt")).items():
        if category == "Cc" or (category in ("Mn", "Me", "Cf") and c not in visible_format):
            width[c] = 0

    ranges = []
    for c in range(0x110000):
        w = width.get(c, 1)
        if w == 1:
            continue
        if ranges and ranges[-1][2] == w and ranges[-1][1] == c - 1:
            ranges[-1][1] = c
        else:
            ranges.append([c, c, w])

    lines = [
        "// Generated by scripts/gen-terminal-columns.py from the Unicode %s data files of Debian's"
        % version,
        "// unicode-data package (EastAsianWidth.txt, emoji/emoji-data.txt, UnicodeData.txt,",
        "// HangulSyllableType.txt, PropList.txt). Do not edit: run the script again.",
        '#include "tutils/TerminalColumnsTable.h"',
        "",
        "namespace TUtils {",
        "",
        'const char kTerminalColumnsUnicodeVersion[] = "%s";' % version,
        "",
        "// clang-format off",
        "const ColumnRange kColumnRanges[] = {",
    ]
    for first, last, w in ranges:
        lines.append("    {0x%04X, 0x%04X, %d}," % (first, last, w))
    lines += [
        "};",
        "// clang-format on",
        "",
        "const size_t kColumnRangeCount = sizeof kColumnRanges / sizeof kColumnRanges[0];",
        "",
        "}  // namespace TUtils",
        "",
    ]
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    write_assignment(data, version, assignment_path)


def runs(code_points):
    """Ascending code points as [first, last] runs."""
    out = []
    for c in code_points:
        if out and out[-1][1] == c - 1:
            out[-1][1] = c
        else:
            out.append([c, c])
    return out


def write_assignment(data, version, path):
    """The code points of no character and those first assigned in `version`, from DerivedAge.txt."""
    age = {}
    for first, last, value in property_ranges(os.path.join(data, "DerivedAge.txt"), lambda f: f[1]):
        for c in range(first, last + 1):
            age[c] = value
    newest = ".".join(version.split(".")[:2])
    unassigned = runs(c for c in range(0x110000) if c not in age)
    new = runs(c for c in range(0x110000) if age.get(c) == newest)
    lines = [
        "// Generated by scripts/gen-terminal-columns.py from DerivedAge.txt of the Unicode %s data"
        % version,
        "// files of Debian's unicode-data package. Do not edit: run the script again.",
        "//",
        "// The code points Unicode %s assigns no character, and those it assigned first, for the"
        % version,
        "// column test.",
        "#pragma once",
        "",
        "namespace unicode_assignment {",
        "",
        "struct CodeRange {",
        "  unsigned first;",
        "  unsigned last;",
        "};",
        "",
        "// clang-format off",
        "const CodeRange kUnassigned[] = {",
    ]
    lines += ["    {0x%04X, 0x%04X}," % (a, b) for a, b in unassigned]
    lines += ["};", "", "const CodeRange kNewInThisVersion[] = {"]
    lines += ["    {0x%04X, 0x%04X}," % (a, b) for a, b in new]
    lines += ["};", "// clang-format on", "", "}  // namespace unicode_assignment", ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
