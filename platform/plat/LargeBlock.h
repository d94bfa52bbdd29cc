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

// Gives the pages wholly inside [bytes, bytes + n) back to the system: the block's memory that
// will not be read again stops counting. Those bytes read as zero afterwards (written again, they
// take new pages); the partial pages at either end keep their bytes. A null block is ignored.
void releaseLargeBlockPages(void* bytes, size_t n);

}  // namespace plat
