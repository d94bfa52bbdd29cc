/*
 * Shrinks an image in two passes over float pixels, first along the rows and then along the
 * columns, each with its own cached table of reciprocal weights. The table builder and
 * resampleLine both take positions from sourcePosition, so the weights match the parts actually
 * added; the two must keep sharing that rule. An image smaller than the target in either dimension
 * bypasses both passes.
 */
#include "ui/images/ResampleImage.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Where source pixel i of sourceLength lands among targetLength pixels: the whole part k and the
// fraction f. A one-pixel source lands at 0.
void sourcePosition(int i, int sourceLength, int targetLength, int* k, float* f) {
  float x = 0;
  if (sourceLength > 1) {
    x = static_cast<float>(i) * static_cast<float>(targetLength - 1) /
        static_cast<float>(sourceLength - 1);
  }
  int whole = static_cast<int>(x);
  float fraction = x - static_cast<float>(whole);
  // By the formula x ends at targetLength − 1; the clamp keeps k a valid index should float
  // rounding carry it further.
  if (whole >= targetLength) {
    whole = targetLength - 1;
    fraction = 0;
  }
  *k = whole;
  *f = fraction;
}

void addScaled(FloatPixel* to, const FloatPixel& from, float factor) {
  to->r += from.r * factor;
  to->g += from.g * factor;
  to->b += from.b * factor;
  to->a += from.a * factor;
}

}  // namespace

const float* ResampleWeightCache::weights(int sourceLength, int targetLength) {
  const std::pair<int, int> key(sourceLength, targetLength);
  auto found = tables_.find(key);
  if (found != tables_.end()) return found->second.data();
  std::vector<float> table(static_cast<size_t>(targetLength), 0.0f);
  // For 5 source and 3 target pixels the positions are 0, 0.5, 1, 1.5 and 2, so the sums become
  // 1.5, 2 and 1.5 and the stored reciprocals 2/3, 1/2 and 2/3.
  for (int i = 0; i < sourceLength; ++i) {
    int k;
    float f;
    sourcePosition(i, sourceLength, targetLength, &k, &f);
    table[k] += 1 - f;
    if (k + 1 < targetLength) table[k + 1] += f;
  }
  // A target that no source pixel touched keeps weight 0 instead of dividing by zero.
  for (float& w : table) w = w > 0 ? 1 / w : 0;
  // Inserting into a std::map does not move existing entries, so pointers handed out earlier
  // survive new pairs.
  return tables_.emplace(key, std::move(table)).first->second.data();
}

const float* resampleWeights(ResampleWeightCache& cache, int sourceLength, int targetLength) {
  return cache.weights(sourceLength, targetLength);
}

// src and dst must not overlap, because dst is cleared before src is read. With 5 to 3 pixels, the
// values 0, 0, 1, 1, 1 add up to 0, 1.5 and 1.5 and are weighted to 0, 0.75 and 1.
void resampleLine(const FloatPixel* src, int sourceLength, FloatPixel* dst, int targetLength,
                  const float* weights) {
  for (int k = 0; k < targetLength; ++k) dst[k] = FloatPixel();
  for (int i = 0; i < sourceLength; ++i) {
    int k;
    float f;
    sourcePosition(i, sourceLength, targetLength, &k, &f);
    addScaled(&dst[k], src[i], 1 - f);
    if (k + 1 < targetLength) addScaled(&dst[k + 1], src[i], f);
  }
  for (int k = 0; k < targetLength; ++k) {
    dst[k].r *= weights[k];
    dst[k].g *= weights[k];
    dst[k].b *= weights[k];
    dst[k].a *= weights[k];
  }
}

wxImage resampleImage(ResampleWeightCache& cache, const wxImage& image, int targetWidth,
                      int targetHeight) {
  if (!image.IsOk() || targetWidth < 1 || targetHeight < 1) return wxImage();
  const int sw = image.GetWidth();
  const int sh = image.GetHeight();
  // Past this point neither target dimension exceeds the source, which lets the row pass store its
  // results inside the source rows.
  if (sw < targetWidth || sh < targetHeight) {
    return image.Scale(targetWidth, targetHeight, wxIMAGE_QUALITY_HIGH);
  }
  const size_t swz = static_cast<size_t>(sw);
  const size_t twz = static_cast<size_t>(targetWidth);
  const bool hasAlpha = image.HasAlpha();
  const unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.GetAlpha();
  const float unit = 1.0f / 255.0f;

  std::vector<FloatPixel> pixels(swz * static_cast<size_t>(sh));
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i].r = rgb[3 * i] * unit;
    pixels[i].g = rgb[3 * i + 1] * unit;
    pixels[i].b = rgb[3 * i + 2] * unit;
    pixels[i].a = (hasAlpha ? alpha[i] : 255) * unit;
  }

  // Rows: each row's first targetWidth pixels take the resampled row.
  const float* rowWeights = resampleWeights(cache, sw, targetWidth);
  // Shared by both passes: it holds targetWidth pixels in the first and targetHeight, at most sh,
  // in the second.
  std::vector<FloatPixel> line(std::max(twz, static_cast<size_t>(sh)));
  for (int y = 0; y < sh; ++y) {
    FloatPixel* row = &pixels[static_cast<size_t>(y) * swz];
    resampleLine(row, sw, line.data(), targetWidth, rowWeights);
    std::copy(line.begin(), line.begin() + targetWidth, row);
  }

  // Columns, into the target.
  const float* columnWeights = resampleWeights(cache, sh, targetHeight);
  std::vector<FloatPixel> column(static_cast<size_t>(sh));
  std::vector<FloatPixel> target(twz * static_cast<size_t>(targetHeight));
  for (int x = 0; x < targetWidth; ++x) {
    // Rows still lie swz pixels apart, although only their first targetWidth pixels are in use
    // now.
    for (int y = 0; y < sh; ++y) column[y] = pixels[static_cast<size_t>(y) * swz + x];
    resampleLine(column.data(), sh, line.data(), targetHeight, columnWeights);
    for (int y = 0; y < targetHeight; ++y) target[static_cast<size_t>(y) * twz + x] = line[y];
  }

  // Allocated with malloc because the wxImage built below takes ownership and releases the arrays
  // with free.
  unsigned char* outRgb = static_cast<unsigned char*>(std::malloc(target.size() * 3));
  unsigned char* outAlpha =
      hasAlpha ? static_cast<unsigned char*>(std::malloc(target.size())) : nullptr;
  if (outRgb == nullptr || (hasAlpha && outAlpha == nullptr)) {
    std::free(outRgb);
    std::free(outAlpha);
    return wxImage();
  }
  for (size_t i = 0; i < target.size(); ++i) {
    // A byte b comes back as b + b/255 before flooring, so a pixel the passes left unchanged keeps
    // its value; 255 is reached by clamping.
    const uint32_t argb = rgbaToArgb(target[i]);
    outRgb[3 * i] = static_cast<unsigned char>(argb >> 16);
    outRgb[3 * i + 1] = static_cast<unsigned char>(argb >> 8);
    outRgb[3 * i + 2] = static_cast<unsigned char>(argb);
    if (outAlpha != nullptr) outAlpha[i] = static_cast<unsigned char>(argb >> 24);
  }
  if (outAlpha != nullptr) return wxImage(targetWidth, targetHeight, outRgb, outAlpha, false);
  return wxImage(targetWidth, targetHeight, outRgb, false);
}
