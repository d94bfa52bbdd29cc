/*
 * Exercises the decoder of the raw image format: a width and a height word followed by one 32-bit
 * colour word per pixel. The helpers build such blobs and hand the decoder a copy of exactly the
 * wanted length. The tests then check the channel order, the row order and the limits at which a
 * blob is refused, which shows as an invalid image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/images/DecodeImageBlob.h"

namespace {

// Appends the lowest byte first: 6400 = 0x1900 becomes 00 19 00 00.
void put32(std::vector<unsigned char>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The pixel count is deliberately not tied to the sizes, so a blob can claim more pixels than it
// holds.
std::vector<unsigned char> rawBlob(uint32_t width, uint32_t height,
                                   const std::vector<uint32_t>& pixels) {
  std::vector<unsigned char> out;
  put32(&out, width);
  put32(&out, height);
  for (uint32_t p : pixels) put32(&out, p);
  return out;
}

// Decodes exactly `size` bytes of the blob (a heap copy of that size, so reading further is
// caught).
wxImage decodeFirst(const std::vector<unsigned char>& blob, size_t size) {
  // The size must not exceed the blob's length, as the copy would run past its end.
  std::vector<unsigned char> exact(blob.begin(), blob.begin() + size);
  return decodeImageBlob(exact.empty() ? nullptr : exact.data(), static_cast<int>(size));
}

TEST(ImagesRaw, TwoPixelsNeedSixteenBytesAndKeepTheirAlpha) {
  // The top byte is alpha, then red, green and blue: 0x80FF0000 is red with alpha 128.
  const auto blob = rawBlob(2, 1, {0x80FF0000u, 0xFF00FF00u});
  ASSERT_EQ(blob.size(), 16u);
  // Two size words and two pixels make 8 + 2 × 4 = 16 bytes, so 15 is one too few.
  EXPECT_FALSE(decodeFirst(blob, 15).IsOk());

  wxImage image = decodeFirst(blob, 16);
  ASSERT_TRUE(image.IsOk());
  ASSERT_EQ(image.GetWidth(), 2);
  ASSERT_EQ(image.GetHeight(), 1);
  ASSERT_TRUE(image.HasAlpha());
  EXPECT_EQ(image.GetRed(0, 0), 255);
  EXPECT_EQ(image.GetGreen(0, 0), 0);
  EXPECT_EQ(image.GetBlue(0, 0), 0);
  EXPECT_EQ(image.GetAlpha(0, 0), 128);
  EXPECT_EQ(image.GetRed(1, 0), 0);
  EXPECT_EQ(image.GetGreen(1, 0), 255);
  EXPECT_EQ(image.GetAlpha(1, 0), 255);
}

TEST(ImagesRaw, RowsRunFromTheTopAndExtraBytesAreIgnored) {
  auto blob =
      rawBlob(2, 3, {0x01000001u, 0x02000002u, 0x03000003u, 0x04000004u, 0x05000005u, 0x06000006u});
  blob.insert(blob.end(), {0xAA, 0xBB, 0xCC});
  wxImage image = decodeFirst(blob, blob.size());
  ASSERT_TRUE(image.IsOk());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) {
      // Pixel n, counted from 1 along the rows, has blue and alpha n: the third word must appear
      // at x 0, y 1, as 1 × 2 + 0 + 1 = 3.
      EXPECT_EQ(image.GetBlue(x, y), y * 2 + x + 1) << x << "," << y;
      EXPECT_EQ(image.GetAlpha(x, y), y * 2 + x + 1) << x << "," << y;
    }
  }
}

TEST(ImagesRaw, RefusedBlobsGiveAnInvalidImage) {
  struct Case {
    const char* name;
    std::vector<unsigned char> blob;
    // 0 stands for the whole blob.
    size_t size;
  };
  const auto onePixel = rawBlob(1, 1, {0xFFFFFFFFu});
  const Case cases[] = {
      {"1 x 1 in 11 bytes", onePixel, 11},
      {"shorter than the two size words", onePixel, 7},
      {"width 6400", rawBlob(6400, 1, std::vector<uint32_t>(6400)), 0},
      {"height 6400", rawBlob(1, 6400, std::vector<uint32_t>(6400)), 0},
      {"width 0", rawBlob(0, 5, {}), 0},
      {"height 0", rawBlob(5, 0, {}), 0},
      // 65536 × 65537 words overflow 32 bits; the dimension limit refuses it before any arithmetic.
      {"huge claim", rawBlob(65536, 65537, {1, 2, 3}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodeFirst(c.blob, c.size ? c.size : c.blob.size()).IsOk());
  }
  EXPECT_TRUE(decodeFirst(onePixel, 12).IsOk());
  // 6399 is the largest accepted width; its blob is 8 + 6399 × 4 = 25604 bytes.
  EXPECT_TRUE(decodeFirst(rawBlob(6399, 1, std::vector<uint32_t>(6399)), 8 + 6399 * 4).IsOk());
  EXPECT_FALSE(decodeImageBlob(nullptr, 12).IsOk());
  EXPECT_FALSE(decodeImageBlob(onePixel.data(), 0).IsOk());
  EXPECT_FALSE(decodeImageBlob(onePixel.data(), -1).IsOk());
}

}  // namespace
