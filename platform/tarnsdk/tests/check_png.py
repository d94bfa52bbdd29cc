#!/usr/bin/env python3
"""Reads a PNG with the standard library alone: checks the signature and every chunk's CRC,
undoes the row filters of an 8-bit RGBA image and prints "<width>x<height> <r>,<g>,<b>,<a>" for
the pixel at the centre."""
import struct
import sys
import zlib

data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
pos, idat, header = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "crc of %r" % kind
    if kind == b"IHDR":
        header = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
    if kind == b"IEND":
        break
width, height, depth, colour, _, _, interlace = header
assert depth == 8 and colour == 6 and interlace == 0, "8-bit RGBA"
raw = zlib.decompress(idat)
stride = width * 4
assert len(raw) == height * (stride + 1), "size"
rows, prev = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - 4] if x >= 4 else 0
        b = prev[x]
        c = prev[x - 4] if x >= 4 else 0
        if kind == 1:
            line[x] = (line[x] + a) & 255
        elif kind == 2:
            line[x] = (line[x] + b) & 255
        elif kind == 3:
            line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[x] = (line[x] + pred) & 255
    rows.append(line)
    prev = line
cx, cy = width // 2, height // 2
print("%dx%d %s" % (width, height, ",".join(str(v) for v in rows[cy][cx * 4:cx * 4 + 4])))
