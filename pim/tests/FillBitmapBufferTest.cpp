// The pixel words of RPC texture layers and the check that a layer holds its image.
#include "pim/FillBitmapBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace pim {
namespace {

// Feeds small byte blocks to bitmapWords and layerHoldsImage and compares the answers with rows
// worked out by hand. The first call turns a block into one word a pixel, from three colour bytes
// or one opacity byte; the second tells whether a block is long enough for a width and height. The
// two tests share no state.
TEST(PimFillBitmapBufferTest, WordsFromTheLastPixel) {
  const unsigned char colour[] = {10, 20, 30, 40, 50, 60, 70};
  const unsigned char opacity[] = {255, 0, 1};
  struct Case {
    const char* name;
    const unsigned char* pixels;
    int byteCount;
    bool opacity;
    std::vector<int32_t> words;
  };
  // Pixels are grouped from the start of the block but come out last first: 40, 50, 60 gives
  // 0x28323c ahead of 0x0a141e. Opacity 1 becomes 0x010101 = 65793.
  const Case cases[] = {
      {"two colour pixels", colour, 6, false, {0x28323c, 0x0a141e}},
      {"a partial pixel is dropped", colour, 7, false, {0x28323c, 0x0a141e}},
      {"less than a pixel", colour, 2, false, {}},
      {"opacity bytes repeated", opacity, 3, true, {65793, 0, 16777215}},
      {"no block", nullptr, 6, false, {}},
      {"negative count", colour, -3, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bitmapWords(c.pixels, c.byteCount, c.opacity), c.words);
  }
}

TEST(PimFillBitmapBufferTest, LayerHoldsItsImage) {
  const unsigned char block[12] = {};
  struct Case {
    const char* name;
    const unsigned char* pixels;
    int byteCount, width, height;
    bool opacity, holds;
  };
  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would seem to fit. That row claims
  // INT_MAX bytes for a 12-byte block, so the check must not read pixels.
  const Case cases[] = {
      {"colour, exact", block, 12, 2, 2, false, true},
      {"colour, one byte short", block, 11, 2, 2, false, false},
      {"colour, more than needed", block, 12, 3, 1, false, true},
      {"opacity, exact", block, 12, 4, 3, true, true},
      {"opacity, short", block, 11, 4, 3, true, false},
      {"zero width", block, 12, 0, 2, false, false},
      {"negative height", block, 12, 2, -2, false, false},
      {"no block", nullptr, 12, 1, 1, true, false},
      {"size product beyond 32 bits", block, INT_MAX, 65536, 65536, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layerHoldsImage(c.pixels, c.byteCount, c.width, c.height, c.opacity), c.holds);
  }
}

}  // namespace
}  // namespace pim
