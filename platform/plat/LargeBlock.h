// Large blocks of memory (buffers of many megabytes filled once, such as a whole payload or a
// decompressed cabinet).
#pragma once

#include <cstddef>

namespace plat {

// Blocks below this size are left alone.
const size_t kLargeBlockMinimum = size_t(2) << 20;

// Advises the system to back the pages of a block with large pages where it can
// (transparent huge pages), which makes the first touch of a block of hundreds of megabytes many
// times cheaper than one fault per small page. Nothing else about the block changes; a block below
// kLargeBlockMinimum, a null block and a refused advice are ignored.
void adviseLargeBlock(void* block, size_t bytes);

// Gives the memory of the whole pages that lie inside a block's range back to the system while
// the block stays its owner's: the block keeps its address and size, and those pages read as zeros
// from then on (a byte of the range that shares a page with a byte outside it keeps its value).
// For a block, such as a read buffer, whose bytes are done with before the block itself goes. A
// null block and a range smaller than a page are ignored.
void releaseBlockPages(void* block, size_t bytes);

}  // namespace plat
