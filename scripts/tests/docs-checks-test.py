#!/usr/bin/env python3
"""Runs the tests of the pages (docs-links-test.py, docs-commands-test.py) on small trees of its
own, as CI runs them on ours: each case names the tree's files, the exit code the check must give
and a line its output must hold. A tree is the base tree below with the case's files added or
replaced; the base tree passes both checks.

Usage: docs-checks-test.py
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

BASE = {
    "Makefile": "JOBS ?= 1\nbuild:\n\ttrue\n",
    "README.md": "# Tree\n\nRead [the page](docs/page.md#a-section), and `JOBS` sets `make` jobs.\n"
                 "The code reads `TREE_HOME`.\n",
    "docs/page.md": "# Page\n\n## A section\n\nThe code is in `lib/Thing.h`; see \"A section\".\n",
    "lib/Thing.h": "#include <cstdlib>\nconst char* home() { return std::getenv(\"TREE_HOME\"); }\n",
    "lib/Other.cpp": "int other() { return 0; }\n",
    "lib/README.md": "# lib\n\n## Files by concern\n\n| concern | modules |\n|---|---|\n"
                     "| all | `Thing`, `Other` |\n",
    "lib/tests/ThingTest.cpp": "#include <cstdlib>\n"
                               "void t() { setenv(\"TREE_PROBE\", \"1\", 1); getenv(\"TREE_PROBE\"); }\n",
}

# The links check: (case, files added or replaced, exit code, a line of the output).
LINK_CASES = [
    ("the base tree passes", {}, 0, "3 pages checked"),
    ("a link to no file", {"docs/page.md": "# Page\n\nSee [gone](gone.md).\n"}, 1,
     "docs/page.md:3: the link gone.md leads to no file of the tree"),
    ("a link to no heading",
     {"README.md": BASE["README.md"].replace("#a-section", "#another-section")}, 1,
     "README.md:3: the link docs/page.md#another-section: docs/page.md has no heading"),
    ("see a heading the page lacks",
     {"docs/page.md": BASE["docs/page.md"].replace("see \"A section\"", "see \"Gone\"")}, 1,
     "docs/page.md:5: see \"Gone\": the page has no such heading"),
    ("a path of the tree that is gone",
     {"docs/page.md": BASE["docs/page.md"].replace("lib/Thing.h", "lib/Gone.h")}, 1,
     "docs/page.md:5: `lib/Gone.h` names no file or folder of the tree"),
    ("a module the index leaves out", {"lib/New.h": "#pragma once\n"}, 1,
     "lib/README.md:3: the index names no module New of the folder"),
    ("an index naming no module",
     {"lib/README.md": BASE["lib/README.md"].replace("`Other`", "`Other`, `Gone`")}, 1,
     "lib/README.md:7: the index names Gone, which is no module of the folder"),
    ("a variable the code reads that no page documents",
     {"lib/Other.cpp": "#include <cstdlib>\nconst char* o() { return std::getenv(\"TREE_SECRET\"); }\n"},
     1, "lib/Other.cpp: reads the environment variable TREE_SECRET, which no page documents"),
    ("a variable only a test reads and no one sets",
     {"lib/tests/ThingTest.cpp": "#include <cstdlib>\nvoid t() { getenv(\"TREE_KNOB\"); }\n"}, 1,
     "reads the environment variable TREE_KNOB, which no page documents"),
    ("a make variable no page documents", {"Makefile": "SPEED ?= 2\n" + BASE["Makefile"]}, 1,
     "Makefile: the make variable SPEED is documented on no page"),
]

SH_PAGE = "# Commands\n\n```sh\n{}```\n"

# The commands check: (case, the commands of one sh block, exit code, a line of the output).
COMMAND_CASES = [
    ("promises kept",
     "mkdir -p \"$PLAT_ROOT/drive_c/Out\"\n"
     "echo made > \"$PLAT_ROOT/drive_c/Out/file 1.txt\"   # made `C:\\Out\\file *.txt`\n"
     "printf 'one\\ntwo words\\n'                        # \"two *s\"\n"
     "(exit 3)                                           # exit 3\n", 0, "3 commands with a promise"),
    ("an exit code other than promised", "true   # exit 3\n", 1,
     "docs/c.md:4: the command exited with 0, its comment says 3"),
    ("a promised line missing", "echo one   # \"two\"\n", 1,
     "docs/c.md:4: the command no line of its output holds \"two\""),
    ("a promised file missing", "true   # leaves `C:\\Out\\none.txt`\n", 1,
     "docs/c.md:4: the command left no C:\\Out\\none.txt"),
    ("an exit code swallowed", "false || echo \"exit $?\"   # exit 1\n", 1,
     "docs/c.md:4: the command swallows its exit code"),
    ("a command without a promise that fails", "echo before\nfalse\necho after\n", 1,
     "docs/c.md:5: the page's commands stopped here with exit 1"),
    ("a command continued over lines",
     "printf 'a\\nb\\n' |\n  grep b   # \"b\"\nprintf x \\\n  y   # exit 0\n", 0, "1 commands with a promise"),
]


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)


def check(name, command, expected_code, expected_line):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    output = result.stdout.decode("utf-8", "replace")
    if result.returncode == expected_code and expected_line in output:
        print(f"ok   {name}")
        return 0
    print(f"FAIL {name}: exit {result.returncode} (want {expected_code}), output:")
    print("\n".join("  " + line for line in output.splitlines()))
    print(f"  (wanted a line with: {expected_line})")
    return 1


def main():
    failures = 0
    with tempfile.TemporaryDirectory(prefix="docs-checks-test.") as work:
        for number, (name, files, code, line) in enumerate(LINK_CASES):
            tree = os.path.join(work, f"links{number}")
            make_tree(tree, {**BASE, **files})
            failures += check(f"links: {name}",
                              [sys.executable, os.path.join(HERE, "docs-links-test.py"), tree],
                              code, line)
        build = os.path.join(work, "build-folder")
        os.makedirs(build)
        for number, (name, commands, code, line) in enumerate(COMMAND_CASES):
            tree = os.path.join(work, f"commands{number}")
            make_tree(tree, {"Makefile": BASE["Makefile"], "docs/c.md": SH_PAGE.format(commands)})
            failures += check(f"commands: {name}",
                              [sys.executable, os.path.join(HERE, "docs-commands-test.py"), tree,
                               build, "docs/c.md"], code, line)
    if failures:
        print(f"docs-checks-test: {failures} case(s) failed")
        return 1
    print("docs-checks-test: every case passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
