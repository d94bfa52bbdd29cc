// Hexadecimal text of byte arrays (the text form of binary registry values).
#pragma once

namespace TUtils {

// Two lower-case hexadecimal digits per byte, high half first, then a terminator. Returns 0, or -1
// without writing when the target is null, its size is below 1 or not larger than twice the count,
// the bytes are null or the count is negative.
int hexEncode(char* target, int targetSize, const unsigned char* bytes, int count);
// Fills at most count bytes from pairs of hexadecimal digits (either case), the first digit the
// high half. Stops without error at a terminator in place of a pair's first digit. Returns 0, or -1
// for a terminator in place of a pair's second digit, any character that is not a hexadecimal
// digit, or a null buffer or text (bytes decoded before the fault stay written).
int hexDecode(unsigned char* target, int count, const char* text);
// (c + 9 when its bit 0x40 is set, else c) modulo 16: the value of 0-9, a-f and A-F; other
// characters give some value in 0..15.
int hexDigitValue(char c);

}  // namespace TUtils

using TUtils::hexDecode;
using TUtils::hexDigitValue;
using TUtils::hexEncode;
