// The frame-buffer region kept across a reset of the live renderer: the render region and the crop
// region as the SDK reports them. Module-wide, Ruby thread only.
#pragma once

#include <cstdint>

namespace pim {

struct TfbRegion {
  int32_t render[4] = {-1, -1, -1, -1};          // left, top, width, height
  int32_t cropSource[2] = {-1, -1};              // source width, height
  float crop[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // left, top, width, height

  // A first number below 0: nothing saved.
  bool saved() const { return render[0] >= 0; }
};

// The module's record (every number -1 at load).
TfbRegion& tfbRegion();

// Stores the live renderer's render and crop regions (nothing without a live renderer).
void saveTfbRegion();
// When something is saved: sets the live renderer's render region, then its crop region, each in
// the form the SDK reported it.
void restoreTfbRegion();
// Every number back to -1.
void forgetTfbRegion();

}  // namespace pim
