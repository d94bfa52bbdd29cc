#!/usr/bin/env python3
"""An independent reader of installer payloads, written from the format alone.

A payload is a 64-byte header (three magic words, the data total twice, the entry count, zeros),
then the file cabinet: either a "SolidHD" stripe stream (magic, type 100, version 0x20121111,
stripe count 1..256, a table of {uncompressed offset, uncompressed size, compressed offset,
compressed size} per stripe, one zlib stream per stripe) whose inflated stripes tile the cabinet,
or the cabinet itself with one zlib stream per entry (legacy). The cabinet is a sequence of
608-byte headers {tag, size, stored size, kind, MD5, name[300], alias[276]} each followed by its
stored bytes, closed by a header with the end tag and all other bytes zero.

An installer carries the payload behind its image: the 4 bytes before the one occurrence of
"ARYIMAGEOFFSET_" and a NUL give the payload's offset, and a "v2sum: " marker near the end is
followed by the MD5 of the file from offset 5000 up to the marker.

Usage: payload_check.py FILE (--offset=N | --installer) [--stripes=N] [--legacy]
                        [--expect=ALIAS=PATH ...] [--exact]
Exit code 0 when every check holds; otherwise the failures are printed and the code is 1.
"""

import hashlib
import struct
import sys
import zlib

MAGICS = (0x63276327, 0x75092612, 0x78011813)
FILE_TAG, END_TAG = 0x63270010, 0x63270003
HEADER = struct.Struct("<IIII16s300s276s")
CHUNK = struct.Struct("<iiii")
MARKER = b"ARYIMAGEOFFSET_\x00"

failures = []


def fail(text):
    failures.append(text)


def cstring(raw):
    return raw.split(b"\x00", 1)[0].decode("utf-8", "replace")


def check_installer(data):
    """The image offset from the marker, after checking the marker and the self-check."""
    found = []
    at = data.find(MARKER)
    while at >= 0:
        found.append(at)
        at = data.find(MARKER, at + 1)
    if not found or found[0] < 4:
        fail("no image-offset marker")
        return None
    offset = struct.unpack_from("<I", data, found[0] - 4)[0]
    in_image = [m for m in found if m < offset]
    if len(in_image) != 1:
        fail("the image holds the marker %d times" % len(in_image))
    tail_start = max(0, len(data) - 20000)
    sum_at = data.rfind(b"v2sum: ", tail_start)
    if sum_at < 0 or sum_at <= 5000:
        fail("no self-check marker in the last 20000 bytes")
    else:
        digest = data[sum_at + 7:sum_at + 23]
        if hashlib.md5(data[5000:sum_at]).digest() != digest:
            fail("the self-check digest does not match")
    return offset


def read_solid(stream, stripes_wanted):
    """The cabinet inflated from a stripe stream, or None when the bytes are no such stream."""
    if len(stream) < 20 or stream[:8] != b"SolidHD\x00":
        return None
    kind, version, count = struct.unpack_from("<iIi", stream, 8)
    if kind != 100 or version != 0x20121111 or not 1 <= count <= 256:
        return None
    if stripes_wanted is not None and count != stripes_wanted:
        fail("%d stripes, expected %d" % (count, stripes_wanted))
    table_end = 20 + 16 * count
    if len(stream) < table_end:
        fail("the stripe table is cut")
        return b""
    table = [CHUNK.unpack_from(stream, 20 + 16 * i) for i in range(count)]
    # Written back to back after the table, in table order, tiling the cabinet from 0.
    expected_compressed, expected_uncompressed = table_end, 0
    pieces = []
    for i, (u_off, u_size, c_off, c_size) in enumerate(table):
        if c_off != expected_compressed or u_off != expected_uncompressed:
            fail("stripe %d is not where the one before it ends" % i)
        if u_size <= 0 or c_size <= 0 or c_off + c_size > len(stream):
            fail("stripe %d has a bad size" % i)
            return b""
        inflated = zlib.decompress(stream[c_off:c_off + c_size])
        if len(inflated) != u_size:
            fail("stripe %d inflates to %d bytes, not %d" % (i, len(inflated), u_size))
        pieces.append(inflated)
        expected_compressed, expected_uncompressed = c_off + c_size, u_off + u_size
    return b"".join(pieces)


def walk_cabinet(cabinet, solid):
    """The entries (alias, name, size, kind, md5 of the data) in cabinet order."""
    entries, p, stored_total = [], 0, 0
    while True:
        if p + HEADER.size > len(cabinet):
            fail("the cabinet ends without its end header")
            return entries, stored_total
        tag, size, stored, kind, md5, name, alias = HEADER.unpack_from(cabinet, p)
        if tag == END_TAG:
            if any(cabinet[p + 4:p + HEADER.size]):
                fail("the end header holds more than its tag")
            return entries, stored_total
        if tag != FILE_TAG:
            fail("a header at %d carries the tag %#x" % (p, tag))
            return entries, stored_total
        data = cabinet[p + HEADER.size:p + HEADER.size + stored]
        if len(data) != stored:
            fail("entry %s runs past the cabinet" % cstring(alias))
            return entries, stored_total
        if not solid:
            data = zlib.decompress(data)
        elif stored != size:
            fail("solid entry %s stores %d bytes for %d" % (cstring(alias), stored, size))
        if len(data) != size:
            fail("entry %s holds %d bytes, not %d" % (cstring(alias), len(data), size))
        if hashlib.md5(data).digest() != md5:
            fail("entry %s: its stored MD5 is not that of its bytes" % cstring(alias))
        entries.append((cstring(alias), cstring(name), size, kind, hashlib.md5(data).hexdigest()))
        stored_total += stored
        p += HEADER.size + stored


def main(argv):
    path, offset, installer, stripes, legacy, exact, expect = None, None, False, None, False, False, []
    for arg in argv:
        if arg.startswith("--offset="):
            offset = int(arg.split("=", 1)[1])
        elif arg == "--installer":
            installer = True
        elif arg.startswith("--stripes="):
            stripes = int(arg.split("=", 1)[1])
        elif arg == "--legacy":
            legacy = True
        elif arg == "--exact":
            exact = True
        elif arg.startswith("--expect="):
            alias, source = arg.split("=", 1)[1].split("=", 1)
            expect.append((alias, source))
        elif path is None:
            path = arg
        else:
            print(__doc__)
            return 2
    if path is None or (offset is None) == (not installer):
        print(__doc__)
        return 2
    with open(path, "rb") as f:
        data = f.read()
    if installer:
        offset = check_installer(data)
        if offset is None:
            print("\n".join(failures))
            return 1
    payload = data[offset:]
    if len(payload) < 64:
        fail("fewer than 64 bytes after the offset")
    else:
        magics = struct.unpack_from("<III", payload, 0)
        total, total_again, count = struct.unpack_from("<III", payload, 12)
        if magics != MAGICS:
            fail("wrong magic words %s" % [hex(m) for m in magics])
        if any(payload[24:64]):
            fail("the reserved header bytes are not zero")
        cabinet = read_solid(payload[64:], stripes)
        solid = cabinet is not None
        if solid == legacy:
            fail("the cabinet is %s" % ("solid" if solid else "legacy"))
        if not solid:
            cabinet = payload[64:]
        entries, stored_total = walk_cabinet(cabinet, solid)
        if total != stored_total or total_again != stored_total or count != len(entries):
            fail("the header counts %d entries of %d/%d bytes; the cabinet has %d of %d" %
                 (count, total, total_again, len(entries), stored_total))
        found = {}
        for alias, name, size, kind, md5 in entries:
            found[alias] = md5  # the last entry of an alias wins
            print("%s  %d  %s" % (md5, size, alias))
        for alias, source in expect:
            with open(source, "rb") as f:
                wanted = hashlib.md5(f.read()).hexdigest()
            if alias not in found:
                fail("no entry %s" % alias)
            elif found[alias] != wanted:
                fail("entry %s differs from %s" % (alias, source))
        if exact and sorted(found) != sorted(a for a, _ in expect):
            fail("the aliases are %s, expected %s" % (sorted(found), sorted(a for a, _ in expect)))
    for text in failures:
        print("FAILED: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
