// The colourisation of texture pixels as SketchUp colourises a material's texture: the hue,
// saturation and lightness of every pixel move so that the texture's average colour becomes the
// material's colour. All comparisons of the colour arithmetic use one tolerance, ε = 0.001: below,
// "x ≤ y" is x − y ≤ −ε, "x ≥ y" is x − y ≥ ε and "x ≈ y" is |x − y| < ε.
//
// Pixel bytes: byte 0 blue, 1 green, 2 red, 3 (where present) alpha, which is never changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pim {

constexpr double kColourEpsilon = 0.001;

struct Hsl {
  double hue = 0;        // degrees; −1 for a grey
  double lightness = 0;  // 0 to 1
  double saturation = 0;
};

// The colourise shift: the hue and saturation fields hold a shift or an absolute value
// (colouriseShift).
struct HslShift {
  double hue = 0;
  double lightness = 0;
  double saturation = 0;
};

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
};

// Each byte divided by 255 in 32-bit floating point, then: max and min with the tolerance, L the
// mean of max and min, S and H as the usual hexcone model (H in (0, 360], −1 with S 0 for a grey).
Hsl rgbToHsl(uint8_t red, uint8_t green, uint8_t blue);

// One channel of hslToRgb: m1 + (m2 − m1) × h / 60 up to 60°, m2 up to 180°, then falling to m1 at
// 240°, m1 beyond (h wrapped once into range).
double hueToChannel(double m1, double m2, double hue);

// The colour of (h, L, S); each channel turned into a byte by channelByte.
Rgb hslToRgb(double hue, double lightness, double saturation);

// 0 for v ≤ 0, 255 for v ≥ 1, else v × 255 truncated.
uint8_t channelByte(double value);

// The shift from the average colour to the target: lightness tL − aL always; hue and saturation by
// whether each colour is grey (three equal bytes): both grey 0 and 0; average grey tH and tS;
// target grey 0 and −1; neither tH − aH (shift) or tH (tint), and tS − aS.
HslShift colouriseShift(Rgb average, Rgb target, bool shift);

// Moves one pixel (bytes 0 to 2) by the shift: the hue by the hue field (shift) or to it (tint),
// wrapped into (0, 360]; saturation clamped to [0, 1], lightness to [0.01, 1].
void colourisePixel(uint8_t* pixel, const HslShift& shift, bool shiftHue);

// Colourises the image in place: the average colour of all width × height pixels (64-bit sums),
// then every pixel. Rows are size / height bytes apart. Nothing changes when the width or height
// is 0, a pixel has fewer than three bytes, or the data is shorter than height rows of width
// pixels.
void colouriseImage(uint8_t* data, size_t size, size_t bitsPerPixel, size_t width, size_t height,
                    Rgb target, bool shiftHue);

}  // namespace pim
