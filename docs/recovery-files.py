#!/usr/bin/env python3
"""An independent reader of the installer's recovery files, written from docs/recovery.md alone.

It reads the action log, the backup file of saved copies and a run journal byte for byte as the
page gives them, checks every digest and check the page names, and writes each of them again from
what it read (the end record of the log, the digest table of the backup file, the first line of the
journal), so that a second program can tell it reads and writes the same bytes as the installer.

Usage:
  recovery-files.py log <action log>                  the records, the digest, whole or not
  recovery-files.py backup <backup file> [<digest>]   the saved copies; with the digest the log's
                                                      BACKUPDIGEST names, the table must have it
  recovery-files.py journal <journal>                 the entries, the first line's check

Each prints what it read, one fact a line, and exits 1 (naming the first fault) when the file is
not what the page says. Only Python's standard library is used.
"""
import hashlib
import struct
import sys

# --- the action log -------------------------------------------------------------------------------

# The kind words, matched as prefixes of a line in this order (the first that matches).
KINDS = ["FILE", "DIR", "SHORTCUT", "NUMVARS", "MODIFYFILE", "ENV", "INI", "FIREWALL", "REGKEY",
         "REGVAL", "VAR", "EXISTED", "LOGFORMAT", "LOGEND", "BACKUPDIGEST"]


def log_lines(data):
    """The lines of a log: split at LF, one CR before it dropped; a last line without LF counts."""
    lines = data.split(b"\n")
    ended = data.endswith(b"\n")
    if ended:
        lines.pop()
    return [line[:-1] if line.endswith(b"\r") else line for line in lines], ended


def kind_of(line):
    for word in KINDS:
        if line.startswith(word.encode()):
            return word
    return None


def is_end_record(line):
    return line == b"LOGEND" or line.startswith(b"LOGEND\t")


def format_version(line):
    """The version of a format line: LOGFORMAT, one TAB, 1 to 9 decimal digits; else 0."""
    head = b"LOGFORMAT\t"
    digits = line[len(head):]
    if not line.startswith(head) or not 1 <= len(digits) <= 9 or not digits.isdigit():
        return 0
    return int(digits)


def log_digest(lines, version):
    """MD5 of the counted lines, each followed by one LF, as 32 lowercase hex digits."""
    md5 = hashlib.md5()
    for index, line in enumerate(lines):
        if is_end_record(line):
            continue
        if index >= 2 and version < 3 and kind_of(line) in ("NUMVARS", "VAR"):
            continue
        md5.update(line + b"\n")
    return md5.hexdigest()


def read_log(path):
    with open(path, "rb") as file:
        data = file.read()
    lines, ended = log_lines(data)
    fault = None
    if len(lines) < 3:
        fault = "fewer than three lines"
    format_line = len(lines) > 2 and kind_of(lines[2]) == "LOGFORMAT"
    version = format_version(lines[2]) if format_line else 0
    # The end record that counts is the last line, when it is one; its digest covers every line
    # before it that is not an end record.
    end = lines[-1] if lines else b""
    carries = end.startswith(b"LOGEND\t") and len(end) > len(b"LOGEND\t")
    recorded = end[len(b"LOGEND\t"):].decode("ascii", "replace") if carries else None
    computed = log_digest(lines, version)
    damaged = ended and recorded is not None and recorded != computed
    whole = ended and not damaged and len(lines) > 2 and (not format_line or is_end_record(end))
    if damaged and fault is None:
        fault = f"the end record's digest {recorded} is not the lines' {computed}"
    variables, records, backup_digest = [], [], None
    count = None
    for index, line in enumerate(lines):
        word = kind_of(line)
        if index < 2:
            continue
        if word == "NUMVARS" and count is None:
            count = int(line.split(b"\t")[1]) if line.startswith(b"NUMVARS\t") else 0
            continue
        if word == "VAR" and count is not None and len(variables) < count:
            name, _, value = line[4:].partition(b"\t")
            variables.append((name.decode("utf-8", "replace"), value.decode("utf-8", "replace")))
            continue
        if word == "BACKUPDIGEST":
            backup_digest = line[len(b"BACKUPDIGEST"):].lstrip(b"\t").decode("ascii", "replace")
        if word in (None, "LOGFORMAT", "LOGEND", "BACKUPDIGEST") or index == 2:
            continue
        records.append(line.decode("utf-8", "replace"))
    # The end record written again from the lines before it: the bytes the writer wrote.
    rewritten = None
    if recorded is not None:
        rewritten = b"LOGEND\t" + log_digest(lines[:-1], version).encode() + b"\r\n"
    return {
        "script copy": lines[0].decode("utf-8", "replace") if lines else "",
        "backup file": lines[1].decode("utf-8", "replace") if len(lines) > 1 else "",
        "format": version if format_line else None,
        "variables": variables,
        "records": records,
        "backup digest": backup_digest,
        "recorded digest": recorded,
        "computed digest": computed,
        "whole": whole,
        "damaged": damaged,
        "end record": rewritten,
        "last line bytes": data[data.rfind(b"\n", 0, len(data) - 1) + 1:] if ended else b"",
        "fault": fault,
    }


# --- the backup file ------------------------------------------------------------------------------

HEADER = b"Quill Software installer backup file.\n\x00"
END_MARKER = b"\x01\x00\x00"
TAG = b"SAVEDMD5"


def read_backup(path, named_digest=None):
    with open(path, "rb") as file:
        data = file.read()
    if data[:39] != HEADER:
        return {"fault": "the 39-byte header differs"}
    # The entries, one after another from byte 39 up to the end marker.
    entries, at = [], 39
    while True:
        if at + 2 > len(data):
            return {"fault": f"the entries end at byte {at} without an end marker"}
        (length,) = struct.unpack_from("<H", data, at)
        if length == 1:
            if data[at:at + 3] != END_MARKER:
                return {"fault": f"a damaged end marker at byte {at}"}
            marker = at
            break
        name = data[at + 2:at + 2 + length]
        if length < 2 or len(name) != length or name[-1:] != b"\x00":
            return {"fault": f"a damaged name at byte {at}"}
        fields = at + 2 + length
        size, checksum = struct.unpack_from("<qI", data, fields)
        start = fields + 12
        if size < 0 or start + size > len(data):
            return {"fault": f"a saved copy cut short at byte {at}"}
        entries.append({"offset": at, "path": name[:-1].decode("utf-8", "replace"),
                        "size": size, "checksum": checksum,
                        "bytes": data[start:start + size],
                        "md5": hashlib.md5(data[at:start + size]).digest()})
        at = start + size
    result = {"entries": entries, "end marker": marker, "fault": None, "table": None}
    if len(data) == marker + 3:
        return result  # written before digest tables were kept
    # The table right after the end marker, found again from the footer.
    table_offset = marker + 3
    footer_offset, footer_tag = struct.unpack_from("<Q8s", data, len(data) - 16)
    if footer_tag != TAG or footer_offset != table_offset:
        result["fault"] = "the footer does not find the table right after the end marker"
        return result
    table = data[table_offset:len(data) - 16]
    (count,) = struct.unpack_from("<I", table, 8)
    if table[:8] != TAG or len(table) != 8 + 4 + 24 * count + 16:
        result["fault"] = "the table's tag or size is wrong"
        return result
    if hashlib.md5(table[:-16]).digest() != table[-16:]:
        result["fault"] = "the table's own MD5 does not match it"
        return result
    listed = [struct.unpack_from("<Q16s", table, 12 + 24 * i) for i in range(count)]
    if [(e["offset"], e["md5"]) for e in entries] != listed:
        result["fault"] = "the table does not list the entries with their MD5s"
        return result
    result["table"] = table[-16:].hex()
    # The table and footer written again from the entries: the bytes the writer wrote.
    rebuilt = TAG + struct.pack("<I", len(entries))
    for entry in entries:
        rebuilt += struct.pack("<Q", entry["offset"]) + entry["md5"]
    rebuilt += hashlib.md5(rebuilt).digest() + struct.pack("<Q", table_offset) + TAG
    if rebuilt != data[table_offset:]:
        result["fault"] = "the table written again differs from the file's"
    if named_digest is not None and named_digest != result["table"]:
        result["fault"] = f"the table's digest {result['table']} is not the named {named_digest}"
    return result


# --- the run journal ------------------------------------------------------------------------------

def hashlittle(key, initval=0):
    """Bob Jenkins' lookup3 hashlittle, the key read as little-endian words."""
    def rot(x, k):
        return ((x << k) | (x >> (32 - k))) & 0xFFFFFFFF

    def mix(a, b, c):
        a = (a - c) & 0xFFFFFFFF; a ^= rot(c, 4); c = (c + b) & 0xFFFFFFFF
        b = (b - a) & 0xFFFFFFFF; b ^= rot(a, 6); a = (a + c) & 0xFFFFFFFF
        c = (c - b) & 0xFFFFFFFF; c ^= rot(b, 8); b = (b + a) & 0xFFFFFFFF
        a = (a - c) & 0xFFFFFFFF; a ^= rot(c, 16); c = (c + b) & 0xFFFFFFFF
        b = (b - a) & 0xFFFFFFFF; b ^= rot(a, 19); a = (a + c) & 0xFFFFFFFF
        c = (c - b) & 0xFFFFFFFF; c ^= rot(b, 4); b = (b + a) & 0xFFFFFFFF
        return a, b, c

    def final(a, b, c):
        c ^= b; c = (c - rot(b, 14)) & 0xFFFFFFFF
        a ^= c; a = (a - rot(c, 11)) & 0xFFFFFFFF
        b ^= a; b = (b - rot(a, 25)) & 0xFFFFFFFF
        c ^= b; c = (c - rot(b, 16)) & 0xFFFFFFFF
        a ^= c; a = (a - rot(c, 4)) & 0xFFFFFFFF
        b ^= a; b = (b - rot(a, 14)) & 0xFFFFFFFF
        c ^= b; c = (c - rot(b, 24)) & 0xFFFFFFFF
        return a, b, c

    a = b = c = (0xDEADBEEF + len(key) + initval) & 0xFFFFFFFF
    k = key
    while len(k) > 12:
        a = (a + int.from_bytes(k[0:4], "little")) & 0xFFFFFFFF
        b = (b + int.from_bytes(k[4:8], "little")) & 0xFFFFFFFF
        c = (c + int.from_bytes(k[8:12], "little")) & 0xFFFFFFFF
        a, b, c = mix(a, b, c)
        k = k[12:]
    if not k:
        return c
    tail = k + b"\x00" * (12 - len(k))
    a = (a + int.from_bytes(tail[0:4], "little")) & 0xFFFFFFFF
    b = (b + int.from_bytes(tail[4:8], "little")) & 0xFFFFFFFF
    c = (c + int.from_bytes(tail[8:12], "little")) & 0xFFFFFFFF
    return final(a, b, c)[2]


# The words and how many fields follow each (a set: the counts an entry may have).
JOURNAL_WORDS = {"RUN": {3}, "LOG": {1, 2}, "BACKUP": {1}, "SAVED": {3}, "ASIDE": {2},
                 "PLACES": {2}, "FINAL": {4}, "REGISTER": {2}, "UNDONE": {0}, "UNINSTALL": {2},
                 "REMOVE": {2}, "REMOVEDIR": {2}, "REPLAYED": {0}, "STARTED": {0}}
KIND_WORDS = ("install", "uninstall", "relaunch")


def first_line(kind, product):
    """The journal's first line as a writer writes it, with its LF."""
    check = "%08x" % hashlittle((kind + "\t" + product).encode("utf-8"))
    return ("RUN\t" + kind + "\t" + product + "\t" + check + "\n").encode("utf-8")


def check_digest(text):
    """A noted digest: 32 lowercase hexadecimal digits, or "" (nothing was there)."""
    if text != "" and (len(text) != 32 or any(c not in "0123456789abcdef" for c in text)):
        raise ValueError(f"not a digest: {text!r}")
    return text


def file_digest(path):
    """What an entry notes of a file: the MD5 of its bytes, "" when nothing is there."""
    try:
        with open(path, "rb") as file:
            return hashlib.md5(file.read()).hexdigest()
    except FileNotFoundError:
        return ""


def read_journal(path):
    with open(path, "rb") as file:
        data = file.read()
    whole = data[:data.rfind(b"\n") + 1]
    entries = [line.decode("utf-8").split("\t") for line in whole.split(b"\n")[:-1]]
    result = {"entries": entries, "cut": data[len(whole):], "fault": None}
    if not entries or entries[0][0] != "RUN" or len(entries[0]) != 4:
        result["fault"] = "its first line is no RUN line"
        return result
    _, kind, product, _ = entries[0]
    if kind not in KIND_WORDS or whole[:whole.find(b"\n") + 1] != first_line(kind, product):
        result["fault"] = "its first line's check does not match its kind and product"
        return result
    result["kind"], result["product"] = kind, product
    for number, entry in enumerate(entries[1:], 2):
        counts = JOURNAL_WORDS.get(entry[0])
        if counts is None or entry[0] == "RUN" or len(entry) - 1 not in counts:
            result["fault"] = f"line {number}: {entry[0]!r} with {len(entry) - 1} fields"
            return result
        try:
            if entry[0] == "FINAL":
                check_digest(entry[3]), check_digest(entry[4])
            if entry[0] in ("UNINSTALL", "REMOVE"):
                check_digest(entry[2])
        except ValueError as error:
            result["fault"] = f"line {number}: {error}"
            return result
    return result


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("log", "backup", "journal"):
        raise SystemExit(__doc__)
    what, path = sys.argv[1], sys.argv[2]
    if what == "log":
        read = read_log(path)
        for key in ("script copy", "backup file", "format", "backup digest", "recorded digest",
                    "computed digest", "whole", "damaged"):
            print(f"{key}: {read[key]}")
        print(f"variables: {len(read['variables'])}")
        print(f"records: {len(read['records'])}")
        if read["end record"] is not None and read["end record"] != read["last line bytes"]:
            read["fault"] = read["fault"] or "the end record written again differs"
    elif what == "backup":
        read = read_backup(path, sys.argv[3] if len(sys.argv) > 3 else None)
        for entry in read.get("entries", []):
            print(f"saved: {entry['path']} ({entry['size']} bytes)")
        print(f"table: {read.get('table')}")
    else:
        read = read_journal(path)
        for entry in read["entries"]:
            print("entry: " + " | ".join(entry))
    if read["fault"]:
        print(f"fault: {read['fault']}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
