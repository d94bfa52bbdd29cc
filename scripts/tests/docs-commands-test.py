#!/usr/bin/env python3
"""Runs every command the repository's pages show and checks what their comments promise, so that
none of them can rot.

Usage: docs-commands-test.py <source folder> <build folder> [page ...]

The pages are those of docs_pages.pages (README.md of the root, docs/*.md, every README.md of a
folder), or the pages named. In each page:
- the fenced blocks marked `sh` are joined, in their order, into one bash script that runs with
  `set -euo pipefail` from the root of a checkout of its own, where `build/release` is the build
  folder given and every other folder is the source's; PLAT_ROOT starts as a fresh empty machine
  root (a block may export another). A command is a line with the lines it continues onto (a
  trailing `\\`, `|`, `||` or `&&`, or an open quote). The comment at the end of a command's lines
  is its promise, and every part of it that says something checkable is checked:
    exit N                 the command exits with N (a command without it must exit 0);
    "text"                 a line of its output (standard output and error) holds the text, where
                           `*` stands for any characters;
    `C:\\path`              the file or folder exists afterwards on the machine root (`*` as above).
  A command may not swallow its exit code (`|| true`, `|| echo ...`): its promise states it.
  Comments on lines of their own only explain; heredocs are not supported.
- each line of a block marked `make` names a target of the Makefile, and its VAR=value words
  variables the Makefile sets: the lines are checked against the Makefile, not run (CI runs make);
- each block marked `c` is a host of tarncefapi: it is compiled with the C compiler against
  tarncefapi/TarnCef.h (and the flags in DOCS_CFLAGS: the build's sanitizers) and run with the path
  of the built tarncefapi.so as its one argument; it must exit 0, and when the paragraph right
  after the block begins "It prints", each text that paragraph puts in back-quotes is a line of its
  output, in that order.
A page with none of these is passed over. Exits non-zero when any page fails, naming the page, the
command's first line in the page, what failed and the output.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from docs_pages import blocks, pages  # noqa: E402

CODE_SPAN = re.compile(r"`([^`]+)`")
SWALLOWED = re.compile(r"\|\|\s*(?:true|:|echo\b.*)\s*$")
HEREDOC = re.compile(r"<<(?!<)")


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


def split_comment(line, quote):
    """(code, comment, quote open at the end) of one line of shell, given the quote open at its
    start: a `#` outside quotes at the start of a word begins the comment."""
    i = 0
    while i < len(line):
        c = line[i]
        if quote == "'":
            if c == "'":
                quote = None
        elif quote == '"':
            if c == "\\":
                i += 1
            elif c == '"':
                quote = None
        elif c == "\\":
            i += 1
        elif c in "'\"":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1] in " \t;|&("):
            return line[:i], line[i + 1:].strip(), None
        i += 1
    return line, "", quote


class Command:
    def __init__(self, line):
        self.line, self.text, self.comments = line, "", []
        self.code, self.texts, self.files = 0, [], []

    def promised(self):
        return bool(self.code != 0 or self.texts or self.files)

    def read_promise(self):
        comment = " ".join(self.comments)
        code = re.search(r"\bexit (\d+)\b", comment)
        if code:
            self.code = int(code.group(1))
        self.texts = re.findall(r"\"([^\"]+)\"", comment)
        self.files = [f for f in CODE_SPAN.findall(comment) if re.match(r"^[A-Za-z]:\\", f)]


def commands(text, first_line):
    """The commands of a block's text, each with its first line in the page and its promise."""
    found, current, quote = [], None, None
    for offset, line in enumerate(text.splitlines()):
        starts_inside = quote is not None
        code, comment, quote = split_comment(line, quote)
        if current is None:
            if not code.strip() and not starts_inside:
                continue  # a blank line or a comment of its own: an explanation
            current = Command(first_line + offset)
        current.text += line + "\n"
        if comment:
            current.comments.append(comment)
        stripped = code.rstrip()
        if quote is None and not stripped.endswith(("\\", "|", "&&")):
            current.read_promise()
            found.append(current)
            current = None
    if current is not None:
        current.read_promise()
        found.append(current)
    return found


def shell_script(page, shell, results):
    """The page's script, and its commands in order: each command records where the run is, and a
    command with a promise runs with its output and exit code kept for the check."""
    script, listed, faults = ["set -euo pipefail\n"], [], []
    for start, text in shell:
        script.append(f"# {page}:{start}\n")
        for command in commands(text, start):
            code_part = command.text
            if HEREDOC.search(split_comment(code_part.replace("\n", " "), None)[0]):
                faults.append(f"{page}:{command.line}: a heredoc, which this test cannot run")
            last = split_comment(code_part.rstrip("\n").splitlines()[-1], None)[0]
            if SWALLOWED.search(last.rstrip()):
                faults.append(f"{page}:{command.line}: the command swallows its exit code; "
                              "say the code it exits with in its comment (exit N)")
            index = len(listed)
            listed.append(command)
            at = os.path.join(results, "at")
            script.append(f"printf '%s\\n' '{page}:{command.line}' > '{at}'\n")
            if not command.promised():
                script.append(code_part)
                continue
            out = os.path.join(results, f"{index}")
            script.append(f"set +e\n{{ {code_part}}} > '{out}.out' 2>&1\n"
                          f"printf '%s' \"$?\" > '{out}.code'\nset -e\n"
                          f"cat '{out}.out'\nprintf '%s' \"$PLAT_ROOT\" > '{out}.root'\n")
    return "".join(script), listed, faults


def host_path(windows, root):
    """The host path of a Windows path on the machine root, as a glob pattern."""
    drive, rest = windows[0].lower(), windows[2:].replace("\\", "/").lstrip("/")
    base = "/" if drive == "z" else os.path.join(root, f"drive_{drive}")
    return os.path.join(glob.escape(base), rest)


def line_matches(pattern, lines):
    regex = re.compile(".*".join(re.escape(part) for part in pattern.split("*")))
    return any(regex.search(line) for line in lines)


def check_promises(page, listed, results):
    faults = []
    for index, command in enumerate(listed):
        if not command.promised():
            continue
        base = os.path.join(results, f"{index}")
        if not os.path.exists(base + ".root"):
            continue  # the script ended before it: that failure is reported
        with open(base + ".out", encoding="utf-8", errors="replace") as f:
            output = f.read()
        with open(base + ".code", encoding="utf-8") as f:
            code = int(f.read())
        with open(base + ".root", encoding="utf-8") as f:
            root = f.read()
        lines = output.splitlines()
        broken = []
        if code != command.code:
            broken.append(f"exited with {code}, its comment says {command.code}")
        broken += [f"no line of its output holds \"{text}\"" for text in command.texts
                   if not line_matches(text, lines)]
        broken += [f"left no {name} ({host_path(name, root)})" for name in command.files
                   if not glob.glob(host_path(name, root))]
        if broken:
            faults.append(f"{page}:{command.line}: the command " + "; ".join(broken)
                          + "; its output:\n" + output)
    return faults


def run_shell(page, shell, source, build, work):
    folder = os.path.join(work, "checkout")
    os.makedirs(os.path.join(folder, "build"))
    os.symlink(os.path.abspath(build), os.path.join(folder, "build", "release"))
    for name in os.listdir(source):
        if name not in ("build", ".git"):
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
    machine = os.path.join(work, "machine")
    results = os.path.join(work, "results")
    os.makedirs(machine)
    os.makedirs(results)
    script, listed, faults = shell_script(page, shell, results)
    if faults:
        return faults
    env = dict(os.environ, PLAT_ROOT=machine, TMPDIR=work)
    env.pop("DISPLAY", None)
    with open(os.path.join(work, "page.sh"), "w", encoding="utf-8") as out:
        out.write(script)
    result = subprocess.run(["bash", os.path.join(work, "page.sh")], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=900)
    faults = check_promises(page, listed, results)
    if result.returncode != 0:
        with open(os.path.join(results, "at"), encoding="utf-8") as f:
            at = f.read().strip()
        faults.append(f"{at}: the page's commands stopped here with exit {result.returncode}; "
                      "output:\n" + result.stdout.decode("utf-8", "replace"))
    return faults


def promised_output(path, end_line):
    """The lines the paragraph after a C block names, when it begins "It prints"."""
    with open(path, encoding="utf-8") as page:
        lines = page.read().splitlines()[end_line:]
    paragraph = []
    for line in lines:
        if not line.strip():
            if paragraph:
                break
            continue
        paragraph.append(line)
    text = " ".join(paragraph)
    return CODE_SPAN.findall(text) if text.startswith("It prints") else []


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
    output = ran.stdout.decode("utf-8", "replace")
    if ran.returncode != 0:
        return [f"{page}:{start}: the C block exited with {ran.returncode}; output:\n" + output]
    closing = start + len(text.splitlines())  # the fence's line, counted from 1
    printed = [line for line in output.splitlines()]
    wanted = promised_output(os.path.join(source, page), closing)
    found = [line for line in printed if line in wanted]
    if found != wanted:
        return [f"{page}:{start}: the C block's output does not hold, in this order, the lines "
                f"the page names ({', '.join(wanted)}); output:\n" + output]
    return []


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    source, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    page_list = sys.argv[3:] or pages(source)
    faults, counts = [], {"sh": 0, "make": 0, "c": 0, "promises": 0}
    for page in page_list:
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
                counts["promises"] += sum(c.promised() for _, text in shell
                                          for c in commands(text, 0))
                faults += run_shell(page, shell, source, build, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{len(page_list)} pages: {counts['sh']} sh blocks run ({counts['promises']} commands "
          f"with a promise checked), {counts['make']} make blocks checked, {counts['c']} C hosts "
          "run")
    for fault in faults:
        print("FAIL " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
