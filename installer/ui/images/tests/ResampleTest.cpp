/*
 * Tests the shrinking of images from the inside out: the cached weights, a single line of float
 * pixels, whole images, and finally the rules that choose a target size. Weights come from a cache
 * that the caller owns and passes to each call, keyed by source and target length. A line needs
 * the weights made for its own pair of lengths. Uniform pictures serve where only size, alpha or
 * stability matters, because averaging must leave their colour unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ui/images/ResampleImage.h"
#include "ui/images/ScaleImage.h"

namespace {

// Makes a one-colour image. A negative alpha leaves it without an alpha plane, which differs from
// having one that is fully opaque.
wxImage uniform(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                int alpha = -1) {
  wxImage image(width, height, false);
  image.SetRGB(wxRect(0, 0, width, height), r, g, b);
  if (alpha >= 0) {
    image.SetAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + width * height, alpha);
  }
  return image;
}

TEST(ImagesResample, WeightsAreReciprocalSumsCachedPerPair) {
  ResampleWeightCache cache;
  // Four source pixels at target positions 0, 1/3, 2/3, 1: each target receives a sum of 2.
  const float* w = resampleWeights(cache, 4, 2);
  // The weight is the reciprocal of the sum: the first target receives 1 + 2/3 + 1/3 + 0 = 2,
  // hence 0.5.
  EXPECT_FLOAT_EQ(w[0], 0.5f);
  EXPECT_FLOAT_EQ(w[1], 0.5f);
  // The same pointer and an unchanged cache size show that the second request computed nothing
  // new.
  EXPECT_EQ(resampleWeights(cache, 4, 2), w);
  EXPECT_EQ(cache.size(), 1u);
  // Same length: every pixel stays where it is.
  const float* same = resampleWeights(cache, 5, 5);
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(same[k], 1.0f);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(ImagesResample, LineIsTheLinearlyWeightedAverage) {
  ResampleWeightCache cache;
  FloatPixel src[4];
  const float reds[4] = {0.0f, 0.3f, 0.6f, 0.9f};
  for (int i = 0; i < 4; ++i) src[i] = {reds[i], 1.0f, 0.5f, 1.0f};
  FloatPixel dst[2];
  resampleLine(src, 4, dst, 2, resampleWeights(cache, 4, 2));
  // (0 × 1 + 0.3 × 2/3 + 0.6 × 1/3) / 2 and (0.3 × 1/3 + 0.6 × 2/3 + 0.9 × 1) / 2.
  EXPECT_NEAR(dst[0].r, 0.2f, 1e-6);
  EXPECT_NEAR(dst[1].r, 0.7f, 1e-6);
  // Constant channels must come out unchanged, which holds only if the weights bring each target's
  // shares to a total of 1.
  for (const FloatPixel& p : dst) {
    EXPECT_NEAR(p.g, 1.0f, 1e-6);
    EXPECT_NEAR(p.b, 0.5f, 1e-6);
    EXPECT_NEAR(p.a, 1.0f, 1e-6);
  }
}

// Spreading n source pixels over the target divides by n - 1, which is 0 for a single pixel. These
// cases make sure no NaN or infinity reaches the result.
TEST(ImagesResample, OnePixelWideOrHighSourcesStayFinite) {
  ResampleWeightCache cache;
  FloatPixel one[1] = {{0.25f, 0.5f, 0.75f, 1.0f}};
  FloatPixel out[1];
  resampleLine(one, 1, out, 1, resampleWeights(cache, 1, 1));
  EXPECT_FLOAT_EQ(out[0].r, 0.25f);
  EXPECT_FLOAT_EQ(out[0].a, 1.0f);

  struct Case {
    int sw, sh, tw, th;
  };
  const Case cases[] = {{1, 50, 1, 10}, {50, 1, 10, 1}, {1, 1, 1, 1}, {40, 7, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th);
    const wxImage result = resampleImage(cache, uniform(c.sw, c.sh, 100, 150, 200, 90), c.tw, c.th);
    ASSERT_TRUE(result.IsOk());
    ASSERT_EQ(result.GetWidth(), c.tw);
    ASSERT_EQ(result.GetHeight(), c.th);
    for (int y = 0; y < c.th; ++y) {
      for (int x = 0; x < c.tw; ++x) {
        // The way through floats loses nothing: 100/255 × 256 = 100.4 truncates back to 100, and
        // 200/255 × 256 = 200.8 to 200.
        EXPECT_EQ(result.GetRed(x, y), 100);
        EXPECT_EQ(result.GetGreen(x, y), 150);
        EXPECT_EQ(result.GetBlue(x, y), 200);
        EXPECT_EQ(result.GetAlpha(x, y), 90);
      }
    }
  }
}

TEST(ImagesResample, ImageAveragesRowsThenColumnsAndKeepsAlphaOnlyWhenThere) {
  ResampleWeightCache cache;
  wxImage source(4, 2, false);
  const unsigned char reds[4] = {0, 85, 170, 255};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) source.SetRGB(x, y, reds[x], 10, 0);
  }
  const wxImage result = resampleImage(cache, source, 2, 1);
  ASSERT_TRUE(result.IsOk());
  EXPECT_FALSE(result.HasAlpha());
  // floor(256 × (85/255 × 2/3 + 170/255 × 1/3) / 2) and floor(256 × (85/255 / 3 + 170/255 × 2/3
  // + 1) / 2).
  EXPECT_EQ(result.GetRed(0, 0), 56);
  // (1/9 + 4/9 + 1) / 2 = 0.778, times 256 is 199.1.
  EXPECT_EQ(result.GetRed(1, 0), 199);
  EXPECT_EQ(result.GetGreen(0, 0), 10);
  EXPECT_EQ(cache.size(), 2u);  // (4, 2) and (2, 1)

  const wxImage withAlpha = resampleImage(cache, uniform(6, 6, 1, 2, 3, 40), 3, 3);
  ASSERT_TRUE(withAlpha.HasAlpha());
  EXPECT_EQ(withAlpha.GetAlpha(2, 2), 40);

  // Larger targets go to wxWidgets' own scaling; invalid input or targets give nothing.
  const wxImage larger = resampleImage(cache, uniform(4, 4, 9, 9, 9), 8, 3);
  // One larger side is enough to leave the averaging path, even though the height shrinks from 4
  // to 3.
  EXPECT_EQ(larger.GetWidth(), 8);
  EXPECT_EQ(larger.GetHeight(), 3);
  EXPECT_FALSE(resampleImage(cache, wxImage(), 3, 3).IsOk());
  EXPECT_FALSE(resampleImage(cache, uniform(4, 4, 0, 0, 0), 0, 3).IsOk());
}

TEST(ImagesScale, TargetSizeRules) {
  struct Case {
    const char* name;
    // The source size, then the size asked for; 0 or less means that no size is asked for on that
    // side.
    int sw, sh, w, h;
    double scale;
    // Compared only when resampled is true; otherwise the result must have the source's size.
    int tw, th;
    bool resampled;  // else an unscaled copy
  };
  // A difference of up to two pixels gives a copy, three or more a resampling. The request is
  // capped at source size × scale: 200 asked at 1.5 gives 150. In the last row 7 × 1.3 = 9.1
  // truncates to 9, only two away from 7, so a 7 × 7 copy is expected.
  const Case cases[] = {
      {"one pixel smaller is copied", 100, 100, 99, 99, 1.0, 100, 100, false},
      {"two pixels smaller is copied", 100, 100, 98, 100, 1.0, 100, 100, false},
      {"three pixels smaller is resampled", 100, 100, 97, 100, 1.0, 97, 100, true},
      {"ten pixels smaller is resampled", 100, 100, 90, 90, 1.0, 90, 90, true},
      {"never beyond the page-scaled size", 100, 100, 200, 300, 1.0, 100, 100, false},
      {"page scale 1.5 enlarges up to 150", 100, 100, 200, 300, 1.5, 150, 150, true},
      {"no size asked: the page-scaled size", 100, 60, 0, -1, 1.5, 150, 90, true},
      {"width only", 100, 60, 50, 0, 1.0, 50, 60, true},
      {"scaled size truncated", 7, 7, 0, 0, 1.3, 9, 9, false},
  };
  ResampleWeightCache cache;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const wxImage source = uniform(c.sw, c.sh, 40, 50, 60);
    const wxImage result = scaleImage(cache, source, c.w, c.h, c.scale);
    ASSERT_TRUE(result.IsOk());
    const bool sameSize = result.GetWidth() == c.sw && result.GetHeight() == c.sh;
    if (c.resampled) {
      EXPECT_EQ(result.GetWidth(), c.tw);
      EXPECT_EQ(result.GetHeight(), c.th);
    } else {
      EXPECT_TRUE(sameSize);
    }
    // Copies of a wxImage object share one pixel block, so different pointers prove that the
    // pixels were duplicated.
    EXPECT_NE(result.GetData(), source.GetData());  // a copy, never the source itself
    EXPECT_EQ(result.GetRed(0, 0), 40);
  }
  EXPECT_FALSE(scaleImage(cache, wxImage(), 10, 10, 1.0).IsOk());
}

}  // namespace
