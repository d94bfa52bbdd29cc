// The colourise arithmetic and the pixel packing of texture export, with Python's colorsys as the
// independent reference of the colour conversions.
#include "pim/Colourise.h"
#include "pim/PackPixels.h"

#include "plat/testing/HostTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace pim {
namespace {

std::vector<uint8_t> uniform(size_t pixels, std::vector<uint8_t> pixel) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < pixels; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// (image, bits per pixel, target, shift flag) -> every pixel afterwards (blue, green, red[,
// alpha]).
TEST(PimColourise, ImagesTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> pixel;
    size_t bits;
    Rgb target;
    bool shift;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"grey tinted with red", {128, 128, 128, 77}, 32, {255, 0, 0}, false, {0, 0, 255, 77}},
      {"grey shifted with red: hue -1 wraps to 359",
       {128, 128, 128, 77},
       32,
       {255, 0, 0},
       true,
       {4, 0, 255, 77}},
      {"black with black: lightness held at 0.01", {0, 0, 0}, 24, {0, 0, 0}, true, {2, 2, 2}},
      {"colourful with grey: saturation -1",
       {0, 0, 200},
       24,
       {100, 100, 100},
       true,
       {100, 100, 100}},
      // Blue-ish average (hue 240) tinted to green (hue 120): the pixel takes hue 120; its
      // saturation and lightness move by the differences (both 0 here).
      {"tint takes the colour's hue", {200, 0, 0}, 24, {0, 200, 0}, false, {0, 200, 0}},
      {"shift moves the hue by the difference", {200, 0, 0}, 24, {0, 200, 0}, true, {0, 200, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = uniform(6, c.pixel);
    colouriseImage(image.data(), image.size(), c.bits, 3, 2, c.target, c.shift);
    EXPECT_EQ(uniform(6, c.expected), image) << c.name;
  }
}

// A two-pixel image whose pixels differ: each moves relative to the average. Average red 150
// (hue 0, saturation 1) tinted to pure green: each pixel takes hue 120, keeps its saturation and
// has its lightness raised by 0.5 - 150 / 510 (0.392 -> 0.598 and 0.196 -> 0.402).
TEST(PimColourise, PixelsMoveRelativeToTheAverage) {
  std::vector<uint8_t> image = {0, 0, 200, 0, 0, 100};
  colouriseImage(image.data(), image.size(), 24, 2, 1, {0, 255, 0}, false);
  EXPECT_EQ((std::vector<uint8_t>{49, 255, 49, 0, 204, 0}), image);
}

// Padded rows, an empty image, short data: nothing outside the rows of pixels is read or written.
TEST(PimColourise, RowsAndLimits) {
  // Two rows of one 24-bit pixel, each row padded with two bytes that stay as they are.
  std::vector<uint8_t> padded = {128, 128, 128, 9, 9, 128, 128, 128, 9, 9};
  colouriseImage(padded.data(), padded.size(), 24, 1, 2, {255, 0, 0}, false);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 9, 9, 0, 0, 255, 9, 9}), padded);
  std::vector<uint8_t> untouched = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> copy = untouched;
  colouriseImage(untouched.data(), untouched.size(), 24, 0, 2, {255, 0, 0}, true);
  colouriseImage(untouched.data(), untouched.size(), 24, 2, 0, {255, 0, 0}, true);
  colouriseImage(untouched.data(), 5, 24, 2, 1, {255, 0, 0}, true);
  colouriseImage(untouched.data(), untouched.size(), 16, 3, 1, {255, 0, 0}, true);
  EXPECT_EQ(copy, untouched);
}

TEST(PimColourise, PackPixelsTable) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    size_t bits, width, height;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"24-bit pixels are opaque", {1, 2, 3, 4, 5, 6}, 24, 2, 1, {0xff030201u, 0xff060504u}},
      {"32-bit pixels keep their alpha",
       {1, 2, 3, 0x80, 5, 6, 7, 0},
       32,
       1,
       2,
       {0x80030201u, 0x00070605u}},
      {"padded rows: stride = size / height",
       {1, 2, 3, 0, 0, 4, 5, 6, 0, 0},
       24,
       1,
       2,
       {0xff030201u, 0xff060504u}},
      {"padding as long as a pixel",
       {1, 2, 3, 9, 9, 9, 4, 5, 6, 9, 9, 9},
       24,
       1,
       2,
       {0xff030201u, 0xff060504u}},
      {"width 0", {1, 2, 3}, 24, 0, 1, {}},
      {"height 0", {1, 2, 3}, 24, 1, 0, {}},
      {"data shorter than the pixels", {1, 2, 3, 4, 5}, 24, 2, 1, {}},
      {"a pixel of two bytes", {1, 2, 3, 4}, 16, 2, 1, {}},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> packed =
        packPixels(c.data.data(), c.data.size(), c.bits, c.width, c.height);
    std::vector<uint32_t> got(packed.begin(), packed.end());
    EXPECT_EQ(c.expected, got) << c.name;
  }
}

// A 4096 x 4096 texture: sums beyond 32 bits still average right.
TEST(PimColourise, LargeTextureAverage) {
  std::vector<uint8_t> image = uniform(4096 * 4096, {250, 250, 250});
  colouriseImage(image.data(), image.size(), 24, 4096, 4096, {250, 250, 250}, true);
  EXPECT_EQ(250, image[0]);
  EXPECT_EQ(250, image[image.size() - 1]);
}

std::string python(const std::string& script, const std::string& input) {
  const plat::testing::HostToolRun run =
      plat::testing::runHostTool({"python3", "-c", script}, input);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(0, run.exitCode) << run.err;
  return run.out;
}

// rgbToHsl against colorsys.rgb_to_hls for every non-grey colour of a grid (the hue in degrees;
// colorsys gives a grey hue 0 where ours is -1, so greys are left out).
TEST(PimColourise, RgbToHslAgreesWithColorsys) {
  std::ostringstream input;
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 17) {
      for (int b = 0; b < 256; b += 51) {
        if (r == g && g == b) continue;
        const Hsl hsl = rgbToHsl(uint8_t(r), uint8_t(g), uint8_t(b));
        input.precision(17);
        input << r << ' ' << g << ' ' << b << ' ' << hsl.hue << ' ' << hsl.lightness << ' '
              << hsl.saturation << '\n';
      }
    }
  }
  const std::string script = R"(
import colorsys, sys
bad = 0
for line in sys.stdin:
    r, g, b, hue, l, s = line.split()
    h2, l2, s2 = colorsys.rgb_to_hls(int(r) / 255, int(g) / 255, int(b) / 255)
    dh = abs(float(hue) / 360 - h2) % 1.0
    if min(dh, 1 - dh) > 1e-6 or abs(float(l) - l2) > 1e-6 or abs(float(s) - s2) > 1e-6:
        bad += 1
        print(line.strip(), h2 * 360, l2, s2)
print("mismatches", bad)
)";
  EXPECT_EQ("mismatches 0\n", python(script, input.str()));
}

// hslToRgb against colorsys.hls_to_rgb, away from the tolerance's boundaries (hues near multiples
// of 60, lightness near 0.5, saturation near 0) and from byte boundaries.
TEST(PimColourise, HslToRgbAgreesWithColorsys) {
  std::ostringstream input;
  input.precision(17);
  for (double h = 7; h < 360; h += 23) {
    for (double l = 0.05; l < 1; l += 0.0625) {
      for (double s = 0.1; s <= 1; s += 0.15) {
        const Rgb rgb = hslToRgb(h, l, s);
        input << h << ' ' << l << ' ' << s << ' ' << int(rgb.red) << ' ' << int(rgb.green) << ' '
              << int(rgb.blue) << '\n';
      }
    }
  }
  const std::string script = R"(
import colorsys, math, sys
bad = checked = 0
for line in sys.stdin:
    h, l, s, r, g, b = line.split()
    want = colorsys.hls_to_rgb(float(h) / 360, float(l), float(s))
    for got, v in zip((int(r), int(g), int(b)), want):
        scaled = v * 255
        if abs(scaled - round(scaled)) < 1e-6:
            continue
        checked += 1
        if got != min(255, max(0, math.floor(scaled))):
            bad += 1
            print(line.strip(), want)
print("mismatches", bad, checked > 1000)
)";
  EXPECT_EQ("mismatches 0 True\n", python(script, input.str()));
}

}  // namespace
}  // namespace pim
