#!/usr/bin/env python3
"""The numbers of the upgrade rules, recomputed from their definitions for the tests.

Reads one request a line from standard input and answers each with one line:

  iso <shutter speed> <f-number>  the ISO of a camera whose exposure was off (exposure value
                                  8.6141): 100 / 2^(ev - log2(N^2) - log2(s)), in single precision
  aspect <width> <height>         "<index> <width ratio> <height ratio>" of an output size, a side
                                  "-" when it is not written
  float <number>                  the text a single-precision number is written as

Texts are those of a default C++ stream: "%g", 6 significant digits.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def log2_single(x):
    # ln(x) / ln(2) with both factors in single precision, as the library computes it.
    return f32(f32(math.log(x)) * f32(1.0 / math.log(2.0)))


def iso(shutter, f_number):
    ev = f32(8.6141)
    n2 = f32(f_number * f_number)
    exponent = f32(f32(ev - log2_single(n2)) - log2_single(shutter))
    return f32(100.0 / f32(2.0 ** exponent))


RATIOS = [f32(16.0 / 9.0), 1.0, f32(4.0 / 3.0), 1.25, f32(0.8)]


def aspect(width, height):
    ratio = f32(width / height)
    index = 5
    for i, r in enumerate(RATIOS):
        if f32(abs(f32(ratio - r))) <= f32(0.000001):
            index = i
            break
    if index != 5:
        return "%d - -" % index
    if width > height:
        return "5 %g %g" % (ratio, 1.0)
    return "5 %g %g" % (1.0, f32(1.0 / ratio))


def main():
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "iso":
            print("%g" % iso(f32(float(words[1])), f32(float(words[2]))))
        elif words[0] == "aspect":
            print(aspect(int(words[1]), int(words[2])))
        elif words[0] == "float":
            print("%g" % f32(float(words[1])))
        else:
            print("?")


main()
