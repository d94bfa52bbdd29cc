/*
 * Checks three colour helpers on tiny inputs whose results can be worked out by hand. Each test
 * compares exact channel values, so a rounding change of a single step fails. The two image
 * helpers work in place: the tests read the result back from the image they passed in.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ui/images/FlattenAlpha.h"
#include "ui/images/LiftPanelGrey.h"
#include "ui/images/RgbaToArgb.h"

namespace {

TEST(ImagesColours, RgbaToArgbPacksWithTheFactor256) {
  // 1.0 × 256 = 256 has to be clamped to 255 (FF), and 0.5 × 256 = 128 gives 80; alpha lands in
  // the top byte.
  EXPECT_EQ(rgbaToArgb({1.0f, 0.5f, 0.0f, 1.0f}), 0xFFFF8000u);
  EXPECT_EQ(rgbaToArgb({0.999f, 0.25f, -3.0f, 0.0f}), 0x00FF4000u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN must become 0 in colour and alpha alike, and 2.0 is held at FF.
  EXPECT_EQ(rgbaToArgb({nan, 2.0f, nan, nan}), 0x0000FF00u);
}

TEST(ImagesColours, FlattenAlphaBlendsOverTheBackground) {
  wxImage image(4, 1, false);
  image.SetAlpha();
  const unsigned char colours[4][4] = {
      {200, 100, 0, 100}, {200, 100, 0, 0}, {200, 100, 0, 255}, {7, 8, 9, 1}};
  for (int x = 0; x < 4; ++x) {
    image.SetRGB(x, 0, colours[x][0], colours[x][1], colours[x][2]);
    image.SetAlpha(x, 0, colours[x][3]);
  }
  flattenAlpha(image, wxColour(10, 20, 30));
  // int(10 × 155/255 + 200 × 100/255) = int(84.5), int(20 × 155/255 + 100 × 100/255) = int(51.4),
  // int(30 × 155/255) = int(18.2).
  EXPECT_EQ(image.GetRed(0, 0), 84);
  EXPECT_EQ(image.GetGreen(0, 0), 51);
  EXPECT_EQ(image.GetBlue(0, 0), 18);
  // Alpha 0 gives exactly the background and alpha 255 exactly the pixel, with no rounding loss at
  // either end.
  EXPECT_EQ(image.GetRed(1, 0), 10);
  EXPECT_EQ(image.GetGreen(1, 0), 20);
  EXPECT_EQ(image.GetBlue(1, 0), 30);
  EXPECT_EQ(image.GetRed(2, 0), 200);
  EXPECT_EQ(image.GetGreen(2, 0), 100);
  EXPECT_EQ(image.GetBlue(2, 0), 0);
  // The alpha plane stays but is opaque everywhere, even for the pixel that had alpha 1.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(image.GetAlpha(x, 0), 255);

  // Transparent black on white (an Image element without BkgColour) becomes white.
  wxImage clear(1, 1, true);
  clear.SetAlpha();
  clear.SetAlpha(0, 0, 0);
  flattenAlpha(clear, *wxWHITE);
  EXPECT_EQ(clear.GetRed(0, 0), 255);

  // Without alpha nothing changes.
  wxImage opaque(1, 1, false);
  opaque.SetRGB(0, 0, 1, 2, 3);
  flattenAlpha(opaque, *wxWHITE);
  EXPECT_EQ(opaque.GetRed(0, 0), 1);
  EXPECT_FALSE(opaque.HasAlpha());
}

TEST(ImagesColours, LiftPanelGreyChangesOnlyThePanelGrey) {
  wxImage image(4, 1, false);
  image.SetRGB(0, 0, 240, 240, 240);
  // One channel off by one, below or above 240, is enough to leave a pixel alone.
  image.SetRGB(1, 0, 240, 240, 239);
  image.SetRGB(2, 0, 241, 240, 240);
  image.SetRGB(3, 0, 0, 0, 0);
  liftPanelGrey(image);
  EXPECT_EQ(image.GetRed(0, 0), 241);
  EXPECT_EQ(image.GetGreen(0, 0), 241);
  EXPECT_EQ(image.GetBlue(0, 0), 241);
  EXPECT_EQ(image.GetBlue(1, 0), 239);
  EXPECT_EQ(image.GetRed(1, 0), 240);
  EXPECT_EQ(image.GetRed(2, 0), 241);
  EXPECT_EQ(image.GetGreen(2, 0), 240);
  EXPECT_EQ(image.GetRed(3, 0), 0);
}

}  // namespace
