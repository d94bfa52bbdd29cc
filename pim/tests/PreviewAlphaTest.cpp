// The IES preview's opacity: the mean brightness of a pixel, at most 1.
#include "pim/OnIesImageReady.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PimIesAlpha, AlphaIsTheMeanBrightnessCappedAtOne) {
  struct Case {
    float r, g, b, alpha;
  } cases[] = {
      {1.0f, 1.0f, 1.0f, 1.0f},  // white (the float32 mean is a little above 1)
      {0.3f, 0.3f, 0.3f, 0.3f}, {3.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
      {0.9f, 0.6f, 0.0f, 0.5f}, {2.0f, 0.5f, 0.2f, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
    EXPECT_FLOAT_EQ(pim::iesAlpha(c.r, c.g, c.b), c.alpha);
    EXPECT_LE(pim::iesAlpha(c.r, c.g, c.b), 1.0f);
  }
}

TEST(PimIesAlpha, OnlyTheAlphaOfEachPixelChanges) {
  std::vector<float> pixels = {1, 1, 1, 0.25f, 0.3f, 0.3f, 0.3f, 1, 3, 0, 0, 0};
  pim::applyIesAlpha(pixels.data(), 3);
  const std::vector<float> expected = {1, 1, 1, 1, 0.3f, 0.3f, 0.3f, 0.3f, 3, 0, 0, 1};
  ASSERT_EQ(pixels.size(), expected.size());
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_FLOAT_EQ(pixels[i], expected[i]) << i;
}

}  // namespace
