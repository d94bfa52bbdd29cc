#!/usr/bin/env python3
"""Checks that every pointer of the repository's pages leads somewhere, and that every setting
the project reads from its environment or from make's command line is documented.

Usage: docs-links-test.py <source folder> [page ...]

The pages are those of docs_pages.pages (README.md of the root, docs/*.md, every README.md of a
folder), or the pages named. Outside fenced blocks:
- a link or picture `[text](target)` to a file of the tree names a file or folder that exists; its
  `#anchor` names a heading of the page it leads to (GitHub's anchors: the heading in lower case,
  punctuation dropped, blanks as hyphens); links to web addresses are not followed;
- `see "Heading"` names a heading of the same page;
- a path in back-quotes whose first folder exists (beside the page, at the root, or under one of
  the include roots installer/, platform/, tarncefapi/: `plat/Paths.h`) names a file or folder
  that exists there (`*` and `<placeholder>` match any name).
A folder's README.md with a section "Files by concern" is that folder's index: the rows of the
section's tables name, in back-quotes, every module of the folder (a header and its source, or a
source alone, by its name without extension) and nothing else.
Then every variable the code reads by name from the environment, and every variable the Makefile
lets a caller set (`?=`), must appear in back-quotes on some page (or in a `make` block). Read
means: `getenv`/`getEnv`/`envVariable("NAME")` or a `k...Variable = "NAME"` constant in C or C++,
`ENV["NAME"]`/`ENV.fetch("NAME")` in Ruby, `os.environ`/`os.getenv` in Python, `${NAME:-...}`
in shell. Test code (tests/, testing/, fuzz/ folders and scripts/tests) is held to it only for the
variables the repository never sets itself: those a person sets by hand.
Exits non-zero when anything fails, naming the page and line (or the file that reads the variable).
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from docs_pages import blocks, pages, prose  # noqa: E402

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
SEE = re.compile(r"\bsee \"([^\"]+)\"")
PLACEHOLDER = re.compile(r"<[^<>/]+>")
PATH_TOKEN = re.compile(r"^[\w.*<>+-]+(?:/[\w.*<>+-]*)+$")
COMMENT = re.compile(r"^\s*(?://|/?\*|#(?!include|define|if|endif|else|pragma))")
INCLUDE_ROOTS = ("installer", "platform", "tarncefapi")
NAME = r"([A-Za-z_][A-Za-z0-9_]*)"
READS = {
    "c": [re.compile(r"\b(?:getenv|getEnv|envVariable)\(\s*\"" + NAME + "\""),
          re.compile(r"\bk[A-Za-z]*Variable\s*(?:\[\])?\s*=\s*\"" + NAME + "\"")],
    "rb": [re.compile(r"\bENV\[\s*[\"']" + NAME + r"[\"']\s*\](?!\s*=[^=~])"),
           re.compile(r"\bENV\.fetch\(\s*[\"']" + NAME + "[\"']")],
    "py": [re.compile(r"\bos\.environ(?:\.get\(\s*|\[\s*)[\"']" + NAME + r"[\"']\s*[\])](?!\s*=[^=])"),
           re.compile(r"\bos\.getenv\(\s*[\"']" + NAME + "[\"']")],
    "sh": [re.compile(r"\$\{([A-Z_][A-Z0-9_]*):?[-?]")],
}
KINDS = {".c": "c", ".cc": "c", ".cpp": "c", ".h": "c", ".hpp": "c", ".rb": "rb", ".py": "py",
         ".sh": "sh"}
# What setting a variable looks like in code, scripts and CMake files.
SETS = [re.compile(r"\b(?:[Ss]et\w*|putenv|Scoped\w*\s+\w+)\s*[({]\s*\"" + NAME + r"[\"=]"),
        re.compile(r"\bENV\[\s*[\"']" + NAME + r"[\"']\s*\]\s*=[^=~]"),
        re.compile(r"[\"']" + NAME + r"[\"']\s*(?:=>|:)"),
        re.compile(r"(?:^|[\s\"'(;])" + NAME + r"=(?!=)")]


def slug(heading):
    text = CODE_SPAN.sub(lambda m: m.group(2), heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        found, seen = set(), {}
        for _, line in prose(path):
            match = HEADING.match(line)
            if match:
                base = slug(match.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else f"{base}-{count}")
        cache[path] = found
    return cache[path]


def check_link(source, page, number, target):
    if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # a web address or mail: not followed
        return []
    where = f"{page}:{number}"
    path, _, anchor = target.partition("#")
    if path:
        resolved = os.path.normpath(os.path.join(source, os.path.dirname(page), path))
        if not (resolved + os.sep).startswith(source + os.sep) or not os.path.exists(resolved):
            return [f"{where}: the link {target} leads to no file of the tree"]
    else:
        resolved = os.path.join(source, page)
    if anchor:
        if not resolved.endswith(".md") or os.path.isdir(resolved):
            return [f"{where}: the link {target} has an anchor but leads to no page"]
        if anchor not in anchors(resolved):
            return [f"{where}: the link {target}: {os.path.relpath(resolved, source)} has no "
                    f"heading #{anchor}"]
    return []


def check_path(source, page, number, token):
    token = PLACEHOLDER.sub("*", token)
    first = token.split("/", 1)[0]
    if "*" in first or first in (".", "..", "build"):  # build/: what a build makes
        return []
    roots = [os.path.join(source, os.path.dirname(page)), source]
    if first not in ("tests", "testing", "fuzz"):  # no include path begins with these
        roots += [os.path.join(source, root) for root in INCLUDE_ROOTS]
    candidates = [root for root in roots if os.path.exists(os.path.join(root, first))]
    if not candidates:
        return []  # not a path of the tree (a build output, a path on the machine root)
    for root in candidates:
        if glob.glob(os.path.join(glob.escape(root), token.rstrip("/"))):
            return []
    return [f"{page}:{number}: `{token}` names no file or folder of the tree"]


def check_page(source, page):
    faults = []
    path = os.path.join(source, page)
    own = anchors(path)
    for number, line in prose(path):
        spans = [m.group(2) for m in CODE_SPAN.finditer(line)]
        outside = CODE_SPAN.sub("", line)
        for match in LINK.finditer(outside):
            faults += check_link(source, page, number, match.group(1))
        for match in SEE.finditer(outside):
            if slug(match.group(1)) not in own:
                faults.append(f"{page}:{number}: see \"{match.group(1)}\": the page has no "
                              "such heading")
        for span in spans:
            token = span.strip()
            if PATH_TOKEN.match(token):
                faults += check_path(source, page, number, token)
    return faults


def check_index(source, page):
    """A folder index: the modules its tables name against the modules of its folder."""
    folder = os.path.join(source, os.path.dirname(page))
    if os.path.dirname(page) == "":
        return []
    named, section, start = {}, False, 0
    for number, line in prose(os.path.join(source, page)):
        heading = HEADING.match(line)
        if heading:
            section = heading.group(2).strip().lower() == "files by concern"
            start = start or (number if section else 0)
        elif section and line.startswith("|"):
            for match in CODE_SPAN.finditer(line):
                if re.fullmatch(r"[A-Z][A-Za-z0-9_]*", match.group(2)):
                    named.setdefault(match.group(2), number)
    if not start:
        return []
    modules = {os.path.splitext(name)[0] for name in os.listdir(folder)
               if name.endswith((".h", ".cpp")) and os.path.isfile(os.path.join(folder, name))}
    faults = [f"{page}:{start}: the index names no module {m} of the folder (its {m}.h or "
              f"{m}.cpp): add it to the row of its concern" for m in sorted(modules - set(named))]
    faults += [f"{page}:{named[m]}: the index names {m}, which is no module of the folder"
               for m in sorted(set(named) - modules)]
    return faults


def source_files(source):
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [d for d in subfolders if d != "build" and not d.startswith(".")]
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), source)


def is_test_code(path):
    parts = path.split(os.sep)
    return (any(p in ("tests", "testing", "fuzz") for p in parts[:-1])
            or path.startswith(os.path.join("scripts", "tests")) or path.endswith("_test.rb"))


def read_variables(source):
    """(name, first file reading it, read only by test code) for every variable read by name."""
    reads, sets = {}, set()
    for path in source_files(source):
        name = os.path.basename(path)
        kind = KINDS.get(os.path.splitext(name)[1])
        if kind is None and name not in ("CMakeLists.txt", "Makefile") and \
                not name.endswith(".cmake") and not path.startswith(".ci"):
            continue
        try:
            with open(os.path.join(source, path), encoding="utf-8") as f:
                # Comments left out: a comment that shows how to set a variable documents it for
                # the code's reader only.
                text = "".join(line for line in f if not COMMENT.match(line))
        except (UnicodeDecodeError, OSError):
            continue
        for pattern in SETS:
            sets.update(m.group(1) for m in pattern.finditer(text))
        for pattern in READS.get(kind, []):
            for match in pattern.finditer(text):
                variable = match.group(1)
                test = is_test_code(path)
                earlier = reads.get(variable)
                if earlier is None or (earlier[1] and not test):
                    reads[variable] = (path, test)
    return [(v, path, test and v in sets) for v, (path, test) in sorted(reads.items())]


def make_variables(source):
    with open(os.path.join(source, "Makefile"), encoding="utf-8") as makefile:
        return sorted({m.group(1) for m in
                       re.finditer(r"(?m)^([A-Z_][A-Z0-9_]*)\s*\?=", makefile.read())})


def documented(source, page_list):
    names = set()
    for page in page_list:
        path = os.path.join(source, page)
        for _, line in prose(path):
            for match in CODE_SPAN.finditer(line):
                names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", match.group(2)))
        for info, _, text in blocks(path):
            if info == "make":
                names.update(re.findall(r"\b([A-Z_][A-Z0-9_]*)=", text))
    return names


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    source = os.path.abspath(sys.argv[1])
    page_list = sys.argv[2:] or pages(source)
    faults = []
    for page in page_list:
        faults += check_page(source, page) + check_index(source, page)
    known = documented(source, pages(source))
    variables = read_variables(source)
    for variable, path, plumbing in variables:
        if not plumbing and variable not in known:
            faults.append(f"{path}: reads the environment variable {variable}, which no page "
                          "documents")
    for variable in make_variables(source):
        if variable not in known:
            faults.append(f"Makefile: the make variable {variable} is documented on no page")
    print(f"{len(page_list)} pages checked; {len(variables)} environment variables read, "
          f"{len(make_variables(source))} make variables")
    for fault in faults:
        print("FAIL " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
