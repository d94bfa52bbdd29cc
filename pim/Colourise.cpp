/*
 * Recolours a pixel buffer in two passes. The first sums the channels to find the average colour;
 * colouriseShift then compares that average with the target in HSL, and the second pass applies
 * the resulting shift to each pixel through rgbToHsl and hslToRgb. The shift must be complete
 * before the first pixel is written, as the average is that of the untouched image. The same
 * shiftHue value has to reach colouriseShift and colourisePixel, since it decides whether the hue
 * field is a difference or an absolute hue.
 */
#include "pim/Colourise.h"

#include <algorithm>
#include <cmath>

namespace pim {

namespace {

constexpr double kEps = kColourEpsilon;

// Equal values give false: 0.5 against 0.5 differs by 0, which is above −0.001. That is why the
// lightness test in rgbToHsl adds near().
bool lessOrEqual(double x, double y) { return x - y <= -kEps; }
bool greaterOrEqual(double x, double y) { return x - y >= kEps; }
bool near(double x, double y) { return std::fabs(x - y) < kEps; }

double unit(uint8_t byte) { return double(float(byte) / 255.0f); }

bool isGrey(Rgb c) { return c.red == c.green && c.green == c.blue; }

}  // namespace

Hsl rgbToHsl(uint8_t red, uint8_t green, uint8_t blue) {
  const double r = unit(red), g = unit(green), b = unit(blue);
  double max = r;
  if (greaterOrEqual(g, max)) max = g;
  if (greaterOrEqual(b, max)) max = b;
  double min = r;
  if (lessOrEqual(g, min)) min = g;
  if (lessOrEqual(b, min)) min = b;
  Hsl out;
  out.lightness = (max + min) * 0.5;
  const double d = max - min;
  // Two different bytes are at least 1/255, about 0.0039, apart, which exceeds the tolerance. So
  // this branch takes exactly the colours isGrey accepts, and neither division for the saturation
  // below can be by zero.
  if (near(d, 0)) {
    out.saturation = 0;
    out.hue = -1;
    return out;
  }
  if (lessOrEqual(out.lightness, 0.5) || near(out.lightness, 0.5)) {
    out.saturation = d / (max + min);
  } else {
    out.saturation = d / (2 - max - min);
  }
  double h = 0;
  if (near(r, max)) {
    h = (g - b) / d;
  } else if (near(g, max)) {
    h = 2 + (b - r) / d;
  } else if (near(b, max)) {
    h = 4 + (r - g) / d;
  }
  h *= 60;
  // Red 255, green 0, blue 128 gives (0 − 0.502) / 1 × 60 = −30.1, which becomes 329.9. Pure red
  // gives 0 and stays 0.
  if (lessOrEqual(h, 0)) h += 360;
  out.hue = h;
  return out;
}

// One wrap is enough for hslToRgb, which passes a hue from 0 to 360 moved by at most 120 either
// way.
double hueToChannel(double m1, double m2, double hue) {
  if (greaterOrEqual(hue, 360)) hue -= 360;
  if (lessOrEqual(hue, 0)) hue += 360;
  if (hue - 60 <= -kEps) return m1 + (m2 - m1) * hue / 60;
  if (hue - 180 <= -kEps) return m2;
  if (hue - 240 <= -kEps) return m1 + (m2 - m1) * (240 - hue) / 60;
  return m1;
}

uint8_t channelByte(double value) {
  if (value <= 0) return 0;
  if (value >= 1) return 255;
  return uint8_t(value * 255);
}

Rgb hslToRgb(double hue, double lightness, double saturation) {
  // m2 is the highest channel value and m1 the lowest: lightness 0.25 with saturation 1 gives 0.5
  // and 0. At lightness 0.5 both formulas agree, so it does not matter which one the tolerance
  // picks.
  const double m2 = lessOrEqual(lightness, 0.5) ? lightness * (1 + saturation)
                                                : lightness + saturation - lightness * saturation;
  const double m1 = 2 * lightness - m2;
  if (near(saturation, 0)) {
    const uint8_t grey = channelByte(lightness);
    return {grey, grey, grey};
  }
  return {channelByte(hueToChannel(m1, m2, hue + 120)), channelByte(hueToChannel(m1, m2, hue)),
          channelByte(hueToChannel(m1, m2, hue - 120))};
}

HslShift colouriseShift(Rgb average, Rgb target, bool shift) {
  const Hsl a = rgbToHsl(average.red, average.green, average.blue);
  const Hsl t = rgbToHsl(target.red, target.green, target.blue);
  HslShift out;
  out.lightness = t.lightness - a.lightness;
  const bool averageGrey = isGrey(average);
  const bool targetGrey = isGrey(target);
  if (averageGrey && targetGrey) {
    out.hue = 0;
    out.saturation = 0;
  } else if (averageGrey) {
    // The average's hue is only the marker −1 here, so there is nothing to subtract and the
    // target's own values are stored.
    out.hue = t.hue;
    out.saturation = t.saturation;
  } else if (targetGrey) {
    out.hue = 0;
    // Saturation is at most 1, so adding −1 and clamping brings every pixel to 0, a grey.
    out.saturation = -1;
  } else {
    out.hue = shift ? t.hue - a.hue : t.hue;
    out.saturation = t.saturation - a.saturation;
  }
  return out;
}

void colourisePixel(uint8_t* pixel, const HslShift& shift, bool shiftHue) {
  const Hsl hsl = rgbToHsl(pixel[2], pixel[1], pixel[0]);
  double h = shiftHue ? hsl.hue + shift.hue : shift.hue;
  while (lessOrEqual(h, 0)) h += 360;
  while (h - 360 >= kEps) h -= 360;
  const double s = std::clamp(hsl.saturation + shift.saturation, 0.0, 1.0);
  // The floor keeps pixels off pure black: a grey at 0.01 becomes byte 2 (2.55 truncated).
  const double l = std::clamp(hsl.lightness + shift.lightness, 0.01, 1.0);
  if (near(s, 0)) {
    pixel[0] = pixel[1] = pixel[2] = channelByte(l);
    return;
  }
  const Rgb rgb = hslToRgb(h, l, s);
  pixel[2] = rgb.red;
  pixel[1] = rgb.green;
  pixel[0] = rgb.blue;
}

void colouriseImage(uint8_t* data, size_t size, size_t bitsPerPixel, size_t width, size_t height,
                    Rgb target, bool shiftHue) {
  const size_t p = bitsPerPixel / 8;
  if (width == 0 || height == 0 || p < 3 || !data) return;
  // Dividing avoids a product that could overflow. With 100 bytes, 10 rows and 3 bytes a pixel, a
  // row holds 100 / 10 / 3 = 3 pixels, so width 4 is refused.
  if (size / height / p < width) return;  // shorter than height rows of width pixels
  // Includes any padding at the end of a row: in the example above 10 bytes, of which 3 pixels use
  // 9.
  const size_t stride = size / height;
  uint64_t sums[3] = {0, 0, 0};
  for (size_t i = 0; i < height; ++i) {
    const uint8_t* row = data + i * stride;
    for (size_t j = 0; j < width; ++j) {
      const uint8_t* pixel = row + j * p;
      sums[0] += pixel[2];
      sums[1] += pixel[1];
      sums[2] += pixel[0];
    }
  }
  const uint64_t count = uint64_t(width) * uint64_t(height);
  const Rgb average{uint8_t(sums[0] / count), uint8_t(sums[1] / count), uint8_t(sums[2] / count)};
  const HslShift shift = colouriseShift(average, target, shiftHue);
  for (size_t i = 0; i < height; ++i) {
    uint8_t* row = data + i * stride;
    for (size_t j = 0; j < width; ++j) colourisePixel(row + j * p, shift, shiftHue);
  }
}

}  // namespace pim
