"""The repository's pages and their parts, shared by the tests of the pages.

The pages are README.md of the root, every page of docs/ and every README.md in a folder of the
tree (build folders, hidden folders and the samples' own texts aside: samples/*/notes.md are
product texts in the installer's markup, not pages).
"""
import os
import re

FENCE = re.compile(r"^```(\w*)\s*$")
# Folders never searched for pages: build output, version control, editors' folders.
SKIPPED_FOLDERS = {"build", ".git", ".cache", "__pycache__"}


def pages(source):
    """Every page of the tree, as paths relative to source, in a stable order."""
    found = []
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = sorted(d for d in subfolders
                               if d not in SKIPPED_FOLDERS and not d.startswith("."))
        relative = os.path.relpath(folder, source)
        for name in sorted(files):
            page = name if relative == "." else os.path.join(relative, name)
            if name == "README.md" or (relative == "docs" and name.endswith(".md")):
                found.append(page)
    # The root's README first, then docs/, then the folders' READMEs in path order.
    return sorted(found, key=lambda p: (p != "README.md", not p.startswith("docs/"), p))


def blocks(path):
    """The fenced blocks of a page: (info word, first line number, text)."""
    found = []
    info, start, lines = None, 0, []
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            match = FENCE.match(line.rstrip("\n"))
            if info is None:
                if match:
                    info, start, lines = match.group(1), number + 1, []
            elif line.rstrip("\n") == "```":
                found.append((info, start, "".join(lines)))
                info = None
            else:
                lines.append(line)
    if info is not None:
        raise SystemExit(f"{path}:{start - 1}: a fenced block that never ends")
    return found


def prose(path):
    """The lines of a page outside its fenced blocks: (line number, text)."""
    out, inside = [], False
    with open(path, encoding="utf-8") as page:
        for number, line in enumerate(page, 1):
            text = line.rstrip("\n")
            if inside:
                inside = text != "```"
            elif FENCE.match(text):
                inside = True
            else:
                out.append((number, text))
    return out
