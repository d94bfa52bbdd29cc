// Turns a picture blob from the payload (PNG, JPEG or the installer's raw format) into a wxImage.
//
// The raw format, all values little-endian:
//   offset 0  width, unsigned 32-bit
//   offset 4  height, unsigned 32-bit
//   offset 8  width × height words 0xAARRGGBB, row by row from the top
// It is accepted only when width and height are below kMaxImageDimension and the blob holds at
// least (width × height + 2) × 4 bytes; bytes beyond that are ignored. A raw picture always has
// alpha.
//
// The result is an invalid wxImage when there is no data, the size is 0 or less, a raw blob is not
// accepted or has a zero dimension, or the PNG or JPEG decoder reports an error.
#pragma once

#include <wx/image.h>

wxImage decodeImageBlob(const void* data, int size);
