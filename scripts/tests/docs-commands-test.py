#!/usr/bin/env python3
"""Runs every command the repository's pages show, so that none of them can rot.

Usage: docs-commands-test.py <source folder> <build folder> [page ...]

The pages are README.md, docs/*.md, pim/README.md and platform/*/README.md (or the pages named).
In each page:
- the fenced blocks marked `sh` are joined, in their order, into one bash script that runs with
  `set -euo pipefail` in a work folder of its own, where `build/release` is the build folder given
  and `samples`, `docs` and `tools` are the source's; PLAT_ROOT starts as a fresh empty machine root
  (a block may export another);
- each line of a block marked `make` names a target of the Makefile, and its VAR=value words
  variables the Makefile sets: the lines are checked against the Makefile, not run (CI runs make);
- each block marked `c` is a host of tarncefapi: it is compiled with the C compiler against
  tarncefapi/TarnCef.h (and the flags in DOCS_CFLAGS: the build's sanitizers) and run with the path of the built tarncefapi.so as its one argument; it
  must exit 0.
A page with none of these is passed over. Exits non-zero when any page fails, naming the page, the
block's first line in the page and the output.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\s*$")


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


def makefile_names(source):
    targets, variables = set(), set()
    with open(os.path.join(source, "Makefile"), encoding="utf-8") as makefile:
        for line in makefile:
            rule = re.match(r"^([A-Za-z0-9_.-]+)\s*:(?!=)", line)
            if rule:
                targets.add(rule.group(1))
            variable = re.match(r"^([A-Z_][A-Z0-9_]*)\s*[?:]?=", line)
            if variable:
                variables.add(variable.group(1))
    return targets, variables


def check_make(page, start, text, source):
    targets, variables = makefile_names(source)
    faults = []
    for offset, line in enumerate(text.splitlines()):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if words[0] != "make":
            faults.append(f"{page}:{start + offset}: not a make command: {line}")
            continue
        for word in words[1:]:
            if "=" in word:
                if word.split("=", 1)[0] not in variables:
                    faults.append(f"{page}:{start + offset}: the Makefile sets no {word.split('=')[0]}")
            elif word not in targets:
                faults.append(f"{page}:{start + offset}: the Makefile has no target {word}")
    return faults


def run_shell(page, start, script, source, build, work):
    folder = os.path.join(work, "checkout")
    os.makedirs(os.path.join(folder, "build"))
    os.symlink(os.path.abspath(build), os.path.join(folder, "build", "release"))
    for name in ("samples", "docs", "tools", "scripts"):
        os.symlink(os.path.join(source, name), os.path.join(folder, name))
    machine = os.path.join(work, "machine")
    os.makedirs(machine)
    env = dict(os.environ, PLAT_ROOT=machine, TMPDIR=work)
    env.pop("DISPLAY", None)
    with open(os.path.join(work, "page.sh"), "w", encoding="utf-8") as out:
        out.write("set -euo pipefail\n" + script)
    result = subprocess.run(["bash", os.path.join(work, "page.sh")], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=900)
    if result.returncode != 0:
        return [f"{page}:{start}: its sh blocks exited with {result.returncode}; output:\n"
                + result.stdout.decode("utf-8", "replace")]
    return []


def run_c(page, start, text, source, build, work):
    program = os.path.join(work, f"host{start}")
    with open(program + ".c", "w", encoding="utf-8") as out:
        out.write(text)
    compiler = os.environ.get("CC", "cc")
    flags = os.environ.get("DOCS_CFLAGS", "").split()
    built = subprocess.run([compiler, "-std=c11", "-Wall", "-Wextra", "-Werror", *flags,
                            "-I", os.path.join(source, "tarncefapi"), program + ".c",
                            "-o", program, "-ldl"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if built.returncode != 0:
        return [f"{page}:{start}: the C block does not compile:\n" + built.stdout.decode()]
    library = os.path.join(os.path.abspath(build), "tarncefapi", "tarncefapi.so")
    ran = subprocess.run([program, library], cwd=work, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=300)
    if ran.returncode != 0:
        return [f"{page}:{start}: the C block exited with {ran.returncode}; output:\n"
                + ran.stdout.decode("utf-8", "replace")]
    return []


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    source, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pages = sys.argv[3:] or (["README.md"] + sorted(glob.glob("docs/*.md", root_dir=source))
                             + ["pim/README.md"]
                             + sorted(glob.glob("platform/*/README.md", root_dir=source)))
    faults, counts = [], {"sh": 0, "make": 0, "c": 0}
    for page in pages:
        found = blocks(os.path.join(source, page))
        shell = [(start, text) for info, start, text in found if info == "sh"]
        work = tempfile.mkdtemp(prefix="docs-commands.")
        try:
            for info, start, text in found:
                if info == "make":
                    counts["make"] += 1
                    faults += check_make(page, start, text, source)
                elif info == "c":
                    counts["c"] += 1
                    faults += run_c(page, start, text, source, build, work)
            if shell:
                counts["sh"] += len(shell)
                script = "".join(f"# {page}:{start}\n{text}" for start, text in shell)
                faults += run_shell(page, shell[0][0], script, source, build, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{len(pages)} pages: {counts['sh']} sh blocks run, {counts['make']} make blocks "
          f"checked, {counts['c']} C hosts run")
    for fault in faults:
        print("FAIL " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
