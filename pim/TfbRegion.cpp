/*
 * Holds one shared copy of the render and crop regions: saveTfbRegion fills it from the live
 * renderer, restoreTfbRegion sends it back through the SDK's function table, and forgetTfbRegion
 * turns a later restore into a no-op.
 */
#include "pim/TfbRegion.h"

#include "pim/LiveRenderer.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

TfbRegion& tfbRegion() {
  static TfbRegion* region = new TfbRegion;  // lives as long as the module
  return *region;
}

void saveTfbRegion() {
  Tarn::TarnRenderer* r = liveRenderer();
  if (!r) return;
  TfbRegion& s = tfbRegion();
  r->getRenderRegion(s.render[0], s.render[1], s.render[2], s.render[3]);
  r->getCropRegion(s.cropSource[0], s.cropSource[1], s.crop[0], s.crop[1], s.crop[2], s.crop[3]);
}

void restoreTfbRegion() {
  Tarn::TarnRenderer* r = liveRenderer();
  const TfbRegion& s = tfbRegion();
  if (!r || !s.saved()) return;
  const TarnSdkRenderRegion region{s.render[0], s.render[1], s.render[2], s.render[3]};
  TarnSdkApi.Tarn_TarnRenderer_setRenderRegion(r->handle(), &region);
  const TarnSdkCropRegion crop{s.cropSource[0], s.cropSource[1], s.crop[0],
                               s.crop[1],       s.crop[2],       s.crop[3]};
  TarnSdkApi.Tarn_TarnRenderer_setCropRegion(r->handle(), &crop);
}

// A default-built record has render[0] at -1, the one number saved() tests.
void forgetTfbRegion() { tfbRegion() = TfbRegion(); }

}  // namespace pim
