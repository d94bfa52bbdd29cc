#!/usr/bin/env python3
"""Reads real recovery files with the independent reader beside docs/recovery.md.

Usage: recovery-files-test.py <source folder> <build folder>

The product sample is installed by the built installer on machine roots of the test's own (with
SketchUp and the user's own loader, so that the backup file holds a saved copy); the reader
(docs/recovery-files.py, written from the page alone) then reads:
- the action log: its digest is the one its end record carries and the registration keeps, and its
  end record written again is the log's last line byte for byte;
- the backup file: its entries, end marker, digest table and footer as the page lays them out, the
  user's loader among the saved copies, the table's digest the one the log names, the table
  written again byte for byte;
- the journal of an installation stopped right after its backup file moved to its place: its
  first line's check, and the FINAL entry's digests those of the files at the places (as md5sum
  tells them), made since the journal (as coreutils' stat tells their birth times);
- the journal of an uninstallation stopped right after it deleted the log: the UNINSTALL and
  REMOVE entries' digests, those of the files still there;
and a line that merely begins with LOGEND added to the log: the reader calls the log damaged, and
the installer refuses to uninstall it, changing nothing.
Exits non-zero naming the first difference.
"""
import datetime
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

PRODUCT = "Tarn for SketchUp"
LOG = "C:\\Program Files\\Tarn\\uninstall\\install.log"
BACKUP = "C:\\Program Files\\Tarn\\uninstall\\backup.bin"
LOADER = "C:\\Program Files\\SketchUp\\SketchUp 2017\\Plugins\\tarn_loader.rb"
USERS_LOADER = b"# the user's own loader\n"
RUNS = "C:\\ProgramData\\QuillGroup\\installer-runs"
UNINSTALL_KEY = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT

faults = []


def check(condition, what):
    if not condition:
        faults.append(what)
    return condition


class Machine:
    """A machine root with the product sample packed and SketchUp holding the user's loader."""

    def __init__(self, work, name, source, build):
        self.root = os.path.join(work, name)
        self.build = build
        os.makedirs(os.path.join(self.root, "drive_c", "Setup"))
        self.setup = os.path.join(self.root, "drive_c", "Setup", "tarn-setup")
        self.run([os.path.join(build, "tools", "installer_pack"),
                  "--installer=" + os.path.join(build, "installer", "main", "installer"),
                  "--out=" + self.setup, os.path.join(source, "samples", "product", "install.xml")],
                 expect=0)
        self.run([self.tool("machine_registry"), "import",
                  os.path.join(source, "samples", "product", "machine.reg")], expect=0)
        os.makedirs(os.path.dirname(self.host(LOADER)))
        with open(self.host(LOADER), "wb") as loader:
            loader.write(USERS_LOADER)

    def tool(self, name):
        return os.path.join(self.build, "tools", name)

    def host(self, windows):
        return os.path.join(self.root, "drive_c", *windows[3:].split("\\"))

    def run(self, argv, expect=None, env=None):
        environment = dict(os.environ, PLAT_ROOT=self.root, **(env or {}))
        environment.pop("DISPLAY", None)
        done = subprocess.run(argv, env=environment, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        out = done.stdout.decode("utf-8", "replace")
        if expect is not None and done.returncode != expect:
            raise SystemExit(f"{' '.join(argv)} exited with {done.returncode}, not {expect}:\n{out}")
        return done.returncode, out

    def install(self, expect=0, env=None):
        return self.run([self.setup, "-gui=0", "-auto"], expect=expect, env=env)

    def uninstall(self, expect=0, env=None):
        return self.run([self.setup, "-gui=0", "-uninstallFile=" + LOG, "-uninstallApp=" + PRODUCT],
                        expect=expect, env=env)

    def journal(self):
        """The one journal of a stopped run in the folder of runs (its host path)."""
        folder = self.host(RUNS)
        names = [n for n in os.listdir(folder)
                 if n.startswith("tninstall-run-") and n.endswith(".tmp") and n.count("-") == 2]
        if len(names) != 1:
            raise SystemExit(f"not one journal in the folder of runs: {sorted(os.listdir(folder))}")
        return os.path.join(folder, names[0])


def change_at(changes, kind, end):
    """The number of the first change of that kind whose host path ends so."""
    with open(changes, encoding="utf-8", errors="replace") as log:
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 4 and fields[2] == kind and fields[3].endswith(end):
                return fields[0]
    raise SystemExit(f"no {kind} of a path ending {end} in {changes}")


def md5sum(path):
    """The MD5 of a file as coreutils' md5sum tells it."""
    return subprocess.run(["md5sum", path], check=True,
                          stdout=subprocess.PIPE).stdout.decode().split()[0]


def birth(path):
    """A file's birth time in nanoseconds, as coreutils' stat tells it."""
    born = subprocess.run(["stat", "-c", "%w", path], check=True,
                          stdout=subprocess.PIPE).stdout.decode().strip()
    day, clock, zone = born.split()
    seconds, _, fraction = clock.partition(".")
    when = datetime.datetime.fromisoformat(f"{day}T{seconds}{zone[:3]}:{zone[3:]}")
    return int(when.timestamp()) * 1000000000 + int(fraction.ljust(9, "0"))


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    spec = importlib.util.spec_from_file_location(
        "recovery_files", os.path.join(source, "docs", "recovery-files.py"))
    reader = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(reader)
    work = tempfile.mkdtemp(prefix="recovery-files.")
    try:
        # The installation, its changes counted for the stopped runs below.
        installed = Machine(work, "installed", source, build)
        changes = os.path.join(work, "install.changes")
        installed.install(env={"PLAT_CHANGE_LOG": changes})
        log = reader.read_log(installed.host(LOG))
        check(log["fault"] is None, f"the log: {log['fault']}")
        check(log["format"] == 3 and log["whole"] and not log["damaged"],
              f"the log is not a whole log of format 3: {log['format']}, {log['whole']}")
        check(log["recorded digest"] == log["computed digest"], "the log's digest")
        check(log["end record"] == log["last line bytes"],
              "the end record written again is not the log's last line")
        check(log["script copy"] == "C:\\Program Files\\Tarn\\uninstall\\install.xml"
              and log["backup file"] == BACKUP, f"the header: {log['script copy']}, {log['backup file']}")
        check(any(r == "FILE\tOVER\t" + LOADER for r in log["records"]),
              "no FILE OVER record of the loader")
        _, registry = installed.run([installed.tool("machine_registry"), "export", UNINSTALL_KEY],
                                    expect=0)
        check(f'"InstallLogDigest"="{log["recorded digest"]}"' in registry,
              "the registration does not keep the log's digest")
        backup = reader.read_backup(installed.host(BACKUP), log["backup digest"])
        check(backup["fault"] is None, f"the backup file: {backup['fault']}")
        saved = {e["path"]: e["bytes"] for e in backup.get("entries", [])}
        check(saved.get(LOADER) == USERS_LOADER, "the user's loader is not among the saved copies")

        # An installation stopped right after its backup file took its place: the journal.
        stopped = Machine(work, "stopped-install", source, build)
        at = change_at(changes, "rename", "/uninstall/backup.bin")
        code, _ = stopped.install(expect=None,
                                  env={"PLAT_CHANGE_LOG": os.devnull, "PLAT_KILL_AT_CHANGE": at})
        check(code == -9, f"the installation was not killed at change {at}: {code}")
        journal_path = stopped.journal()
        journal = reader.read_journal(journal_path)
        check(journal["fault"] is None, f"the installation's journal: {journal['fault']}")
        check(journal.get("kind") == "install" and journal.get("product") == PRODUCT,
              "the installation's journal names another run")
        finals = [e for e in journal["entries"] if e[0] == "FINAL"]
        born = birth(journal_path)
        if check(len(finals) == 1, f"FINAL entries: {finals}"):
            final = finals[0]
            check(final[1] == LOG and final[2] == BACKUP, f"FINAL names {final[1:3]}")
            for place, noted in ((final[1], final[3]), (final[2], final[4])):
                digest = md5sum(stopped.host(place))
                check(noted == digest and reader.file_digest(stopped.host(place)) == digest,
                      f"FINAL notes {noted} for {place}, md5sum tells {digest}")
                check(birth(stopped.host(place)) >= born, f"{place} was made before the journal")
        for word in ("LOG", "BACKUP"):
            temp = [e for e in journal["entries"] if e[0] == word]
            check(len(temp) == 1 and not os.path.exists(stopped.host(temp[0][1])),
                  f"the {word} entry's file is not gone after the moves: {temp}")

        # An uninstallation stopped right after it deleted the log: its journal.
        counted = Machine(work, "uninstall-counted", source, build)
        counted.install()
        removal = os.path.join(work, "uninstall.changes")
        counted.uninstall(env={"PLAT_CHANGE_LOG": removal})
        stopped = Machine(work, "stopped-uninstall", source, build)
        stopped.install()
        at = change_at(removal, "delete", "/uninstall/install.log")
        code, _ = stopped.uninstall(expect=None,
                                    env={"PLAT_CHANGE_LOG": os.devnull, "PLAT_KILL_AT_CHANGE": at})
        check(code == -9, f"the uninstallation was not killed at change {at}: {code}")
        journal = reader.read_journal(stopped.journal())
        check(journal["fault"] is None, f"the uninstallation's journal: {journal['fault']}")
        named = [e for e in journal["entries"] if e[0] in ("UNINSTALL", "REMOVE")]
        check(["UNINSTALL", LOG] in [e[:2] for e in named], f"no UNINSTALL of the log: {named}")
        check(any(e[0] == "REMOVE" and e[1] == BACKUP for e in named), "no REMOVE of the backup")
        check(["REPLAYED"] in journal["entries"], "no REPLAYED entry")
        for entry in named:
            path = stopped.host(entry[1])
            if os.path.exists(path):
                check(entry[2] == md5sum(path),
                      f"{entry[0]} notes {entry[2]} for {entry[1]}, md5sum tells another file")
            else:
                check(entry[1] == LOG, f"{entry[1]} is gone already")

        # A line that merely begins with LOGEND is covered by the digest: the reader and the
        # installer both find the log changed.
        path = installed.host(LOG)
        with open(path, "rb") as file:
            original = file.read()
        lines = original.split(b"\r\n")
        changed = b"\r\n".join(lines[:3] + [b"LOGENDS ARE NOT RECORDS"] + lines[3:])
        with open(path, "wb") as file:
            file.write(changed)
        check(reader.read_log(path)["damaged"], "the reader takes a LOGEND-like line for an end record")
        code, out = installed.uninstall(expect=None)
        check(code != 0, f"the installer uninstalled a log with a line added:\n{out}")
        with open(path, "rb") as file:
            check(file.read() == changed, "the refused uninstallation changed the log")
        _, registry = installed.run([installed.tool("machine_registry"), "export", UNINSTALL_KEY])
        check("UninstallString" in registry, "the refused uninstallation unregistered the product")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for fault in faults:
        print("FAULT: " + fault)
    print("recovery files read: " + ("with faults" if faults else "as the page says"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
