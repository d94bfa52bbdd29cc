// Where the payload appended to the installer begins: a 4-byte little-endian value in the
// program's initialised data, right before the text "ARYIMAGEOFFSET_" and its NUL. The packing
// tool finds that text (it occurs exactly once in the program) and writes the image size into the
// 4 bytes before it; an unpacked program holds 0.
#pragma once

#include <cstdint>

// The stored value.
uint32_t payloadOffsetFromMarker();
