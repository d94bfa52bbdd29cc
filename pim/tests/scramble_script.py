#!/usr/bin/env python3
"""Writes a scrambled .rbc script the way the product's build tool does.

Usage: scramble_script.py <plain script> <scrambled output> [<plain script> <scrambled output> ...]

The module unscrambles a text of n bytes with a permutation pass (for i = 0 .. n-1 the bytes at i
and at (i * 2654435761) mod n are swapped) followed by an XOR pass (byte i XOR key[i mod 3], key
5A C3 17). Scrambling is the inverse: the XOR pass first, then the same swaps for i = n-1 down to 0.
"""
import sys

MULTIPLIER = 2654435761
KEY = bytes([0x5A, 0xC3, 0x17])


def scramble(plain: bytes) -> bytes:
    data = bytearray(b ^ KEY[i % 3] for i, b in enumerate(plain))
    n = len(data)
    for i in range(n - 1, -1, -1):
        j = (i * MULTIPLIER) % n
        data[i], data[j] = data[j], data[i]
    return bytes(data)


def main() -> int:
    paths = sys.argv[1:]
    if not paths or len(paths) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    for plain_path, scrambled_path in zip(paths[::2], paths[1::2]):
        with open(plain_path, "rb") as f:
            plain = f.read()
        with open(scrambled_path, "wb") as f:
            f.write(scramble(plain))
    return 0


if __name__ == "__main__":
    sys.exit(main())
