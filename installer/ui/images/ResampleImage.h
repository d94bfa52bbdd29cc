// The area-weighted downscaler of page pictures.
//
// A line of sn source pixels becomes tn target pixels: source pixel i sits at the target position
// x = i × (tn − 1) / (sn − 1) (float arithmetic; a one-pixel source sits at 0); with k = int(x) and
// f = x − k it adds (1 − f) of itself to target k and, when k + 1 < tn, f of itself to the next
// target. Each target pixel is then divided by the sum of the parts it received (multiplied by the
// cached reciprocal weight), so it is the linearly weighted average of the source pixels within one
// target step of it. A target that received nothing (only possible when enlarging) stays 0.
//
// Weight tables depend only on (sn, tn) and are kept in a ResampleWeightCache for the life of its
// owner (a window shows the same sizes on every page). Not synchronised: one thread (the GUI's).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <wx/image.h>

#include "ui/images/RgbaToArgb.h"

class ResampleWeightCache {
 public:
  // The reciprocal weights for (sourceLength, targetLength), computed on first use; the pointer
  // stays valid as long as the cache. Both lengths must be at least 1.
  const float* weights(int sourceLength, int targetLength);
  // Number of (source, target) pairs held.
  size_t size() const { return tables_.size(); }

 private:
  std::map<std::pair<int, int>, std::vector<float>> tables_;
};

// The weights of the cache for (sourceLength, targetLength); see ResampleWeightCache::weights.
const float* resampleWeights(ResampleWeightCache& cache, int sourceLength, int targetLength);

// Resamples src (sourceLength pixels) into dst (targetLength pixels) with the weights of that pair.
void resampleLine(const FloatPixel* src, int sourceLength, FloatPixel* dst, int targetLength,
                  const float* weights);

// The image at targetWidth × targetHeight. When it is smaller than the target in either dimension,
// wxWidgets' high-quality scaling; otherwise rows then columns by resampleLine, channels packed by
// rgbaToArgb; alpha only when the source has alpha. An invalid image, or a target dimension below
// 1, gives an invalid image.
wxImage resampleImage(ResampleWeightCache& cache, const wxImage& image, int targetWidth,
                      int targetHeight);
