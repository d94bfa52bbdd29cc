// The PNG and JPEG decoders of the pictures carried in the payload. Both decode a whole blob held
// in memory into a wxImageBuffer (they set its size and allocate its arrays) and report through an
// error chain; the empty chain means success. They never throw and keep no state between calls.
//
// Results (the code's name from TUtils::errorCodeName is the entry's message, without a tag, unless
// a tag is given):
//
//   condition                            LoadJPGArray               LoadPNGArray
//   data null, size 0 or less            code 4, tagged (below)     code 4, tagged (below)
//   not the 8-byte PNG signature         -                          code 3
//   decoding structures not created      -                          code 6
//   damaged, truncated or refused data   code 3                     code 3
//   width or height 6400 or more         code 5                     code 5
//   a colour layout not taken            code 3                     code 5 (grey with alpha)
//   the buffer cannot be allocated       code 3                     code 4
//
// The null-data entries are tagged "ImageLoader::LoadJPGArray" / "ImageLoader::LoadPNGArray" with
// the texts "Can't read NULL JPEG data" / "Can't read NULL PNG data".
//
// JPEG: 1 component is grey, 3 are red, green, blue, 4 are inverted CMYK (as Adobe writes it)
// turned into red, green and blue by channel = round(c × k / 255), the JPEG library's own tools'
// rule; every pixel is opaque. PNG: palettes and low depths are expanded to 8-bit samples, a
// transparency chunk becomes an alpha channel; 16-bit samples are scaled by the buffer's float rule
// (value / 65535, then × 256 and floored). Warnings of either library go to its default message
// output.
#pragma once

#include "tutils/ErrorChain.h"
#include "ui/images/WxImageBuffer.h"

namespace ImageLoader {

TUtils::ErrorChain LoadJPGArray(const void* data, int size, wxImageBuffer* buffer);
TUtils::ErrorChain LoadPNGArray(const void* data, int size, wxImageBuffer* buffer);

}  // namespace ImageLoader
