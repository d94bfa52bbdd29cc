/*
 * Exercises wxImageBuffer through its whole life: a size is stated, allocate makes a colour array
 * and, on request, an alpha array, pixels are written as packed words or floats, and toImage
 * passes the arrays to a wxImage. The order matters, since writing before allocate does nothing
 * and a second toImage without a new allocate gives an invalid image. Expected bytes are read
 * straight from the arrays, three colour bytes and one alpha byte a pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/images/WxImageBuffer.h"

namespace {

TEST(ImagesBuffer, AllocateRefusesSizesOutsideTheLimits) {
  struct Case {
    const char* name;
    int width, height;
    bool ok;
  };
  const Case cases[] = {
      {"zero width", 0, 10, false},
      {"zero height", 10, 0, false},
      {"negative", -3, 4, false},
      {"width at the limit", 6400, 1, false},
      {"height at the limit", 1, 6400, false},
      {"largest", 6399, 2, true},
      {"one pixel", 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxImageBuffer buffer;
    buffer.setSize(c.width, c.height);
    EXPECT_EQ(buffer.allocate(true), c.ok);
    // A refused allocate must leave both pointers null, so a buffer is never left with only one of
    // its arrays.
    EXPECT_EQ(buffer.colourBytes() != nullptr, c.ok);
    EXPECT_EQ(buffer.alphaBytes() != nullptr, c.ok);
  }
}

TEST(ImagesBuffer, SetPixelSplitsTheWordAndIgnoresPointsOutside) {
  wxImageBuffer buffer;
  buffer.setSize(3, 2);
  ASSERT_TRUE(buffer.allocate(true));
  // Writes zero to all six pixels first, so the checks for untouched bytes below do not depend on
  // what allocate leaves in the arrays.
  for (int i = 0; i < 6; ++i) buffer.setPixel(i % 3, i / 3, 0);
  // The word holds alpha 0x80, red 0xFF, green 0x10 and blue 0x20 from the top byte down. Point
  // (2, 1) in a picture 3 wide is pixel 1 * 3 + 2 = 5, hence colour bytes 15 to 17 and alpha byte
  // 5.
  buffer.setPixel(2, 1, 0x80FF1020u);
  // Every point outside must leave the six pixels as they are (and not write beyond them).
  const int outside[][2] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {1 << 20, 1 << 20}};
  // Each coordinate needs its own test: (3, 0) computes to index 3, which is inside the array but
  // belongs to the start of the second row.
  for (const auto& p : outside) buffer.setPixel(p[0], p[1], 0xFFFFFFFFu);
  const unsigned char* rgb = buffer.colourBytes();
  const unsigned char* alpha = buffer.alphaBytes();
  EXPECT_EQ(rgb[15], 0xFF);
  EXPECT_EQ(rgb[16], 0x10);
  EXPECT_EQ(rgb[17], 0x20);
  EXPECT_EQ(alpha[5], 0x80);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(rgb[i], 0) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(alpha[i], 0) << i;

  wxImageBuffer unallocated;
  unallocated.setSize(3, 2);
  unallocated.setPixel(0, 0, 0xFFFFFFFFu);  // no arrays: nothing happens
  EXPECT_EQ(unallocated.colourBytes(), nullptr);
}

TEST(ImagesBuffer, SetPixelWithoutAlphaBytesKeepsOnlyTheColour) {
  wxImageBuffer buffer;
  buffer.setSize(1, 1);
  ASSERT_TRUE(buffer.allocate(false));
  buffer.setPixel(0, 0, 0x12345678u);
  EXPECT_EQ(buffer.alphaBytes(), nullptr);
  EXPECT_EQ(buffer.colourBytes()[0], 0x34);
  EXPECT_EQ(buffer.colourBytes()[1], 0x56);
  EXPECT_EQ(buffer.colourBytes()[2], 0x78);
}

TEST(ImagesBuffer, SetPixelFloatUsesTheFactor256AndClamps) {
  struct Case {
    float in;
    unsigned char out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With factor 256 and truncation, 0.5 gives 128 and 0.25 gives 64, where 255 would give 127 and
  // 63. 0.0039 * 256 is 0.998 and falls to 0, while 0.004 * 256 is 1.024 and gives 1. 1.0 reaches
  // 256 and must be clamped to 255 rather than wrap to 0.
  const Case cases[] = {{1.0f, 255}, {0.999f, 255}, {0.5f, 128}, {0.0f, 0},    {-0.5f, 0},
                        {7.0f, 255}, {nan, 0},      {0.25f, 64}, {0.0039f, 0}, {0.004f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    wxImageBuffer buffer;
    buffer.setSize(1, 1);
    ASSERT_TRUE(buffer.allocate(true));
    // The tested value goes into red and alpha, with fixed 1 and 0 between them, so a mixed-up
    // channel order shows as well.
    const float rgba[4] = {c.in, 1.0f, 0.0f, c.in};
    buffer.setPixelFloat(0, 0, rgba);
    EXPECT_EQ(buffer.colourBytes()[0], c.out);
    EXPECT_EQ(buffer.colourBytes()[1], 255);
    EXPECT_EQ(buffer.colourBytes()[2], 0);
    EXPECT_EQ(buffer.alphaBytes()[0], c.out);
  }
  // The Part's example: (1.0, 0.5, 0.0, 1.0).
  wxImageBuffer buffer;
  buffer.setSize(1, 1);
  ASSERT_TRUE(buffer.allocate(true));
  const float example[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  buffer.setPixelFloat(0, 0, example);
  EXPECT_EQ(buffer.colourBytes()[0], 255);
  EXPECT_EQ(buffer.colourBytes()[1], 128);
  EXPECT_EQ(buffer.colourBytes()[2], 0);
  EXPECT_EQ(buffer.alphaBytes()[0], 255);
}

TEST(ImagesBuffer, ToImageHandsTheArraysOverOnce) {
  wxImageBuffer buffer;
  buffer.setSize(2, 1);
  ASSERT_TRUE(buffer.allocate(true));
  buffer.setPixel(0, 0, 0x80FF0000u);
  buffer.setPixel(1, 0, 0xFF00FF00u);
  const unsigned char* colour = buffer.colourBytes();

  wxImage first = buffer.toImage();
  ASSERT_TRUE(first.IsOk());
  EXPECT_TRUE(buffer.handedOver());
  EXPECT_EQ(first.GetData(), colour);  // taken over, not copied
  EXPECT_TRUE(first.HasAlpha());
  EXPECT_EQ(first.GetRed(0, 0), 255);
  EXPECT_EQ(first.GetAlpha(0, 0), 128);
  EXPECT_EQ(first.GetGreen(1, 0), 255);
  EXPECT_EQ(first.GetAlpha(1, 0), 255);
  EXPECT_FALSE(buffer.toImage().IsOk());

  // The handed-over arrays belong to the image: freeing, writing or allocating again leaves them.
  buffer.free();
  buffer.setPixel(0, 0, 0);
  EXPECT_EQ(first.GetRed(0, 0), 255);
  ASSERT_TRUE(buffer.allocate(false));
  EXPECT_FALSE(buffer.handedOver());
  // The first image still holds the old array, so a new allocation cannot have the same address.
  EXPECT_NE(buffer.colourBytes(), colour);
  EXPECT_EQ(first.GetRed(0, 0), 255);
  wxImage second = buffer.toImage();
  EXPECT_TRUE(second.IsOk());
  EXPECT_FALSE(second.HasAlpha());
}

TEST(ImagesBuffer, AnEmptyBufferGivesAnInvalidImage) {
  wxImageBuffer buffer;
  EXPECT_FALSE(buffer.toImage().IsOk());
  buffer.setSize(0, 10);
  EXPECT_FALSE(buffer.allocate(false));
  EXPECT_FALSE(buffer.toImage().IsOk());
}

}  // namespace
