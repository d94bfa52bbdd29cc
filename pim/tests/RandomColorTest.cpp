// randomColor: the runtime's sequence from seed 1 (41, 18467, 6334) gives z, y and x in that order.
#include "pim/RandomColor.h"

#include "plat/CrtRand.h"

#include <gtest/gtest.h>

namespace pim {
namespace {

TEST(PimRandomColor, ThreeRandsScaledIntoTheUnitRangeLastFirst) {
  plat::crtSrand(1);
  const Vector3f colour = randomColor();
  const float scale = 1.0f / 32767.0f;
  EXPECT_EQ(41 * scale, colour.z);
  EXPECT_EQ(18467 * scale, colour.y);
  EXPECT_EQ(6334 * scale, colour.x);
}

}  // namespace
}  // namespace pim
