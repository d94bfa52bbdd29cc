#include "pim/NewProxyRenderer.h"

#include "rendersdk/TarnRenderer.h"

#include <memory>

namespace pim {

TarnRendererOptions proxyRendererCreationOptions() {
  TarnRendererOptions o;
  o.firstNumber = 0;
  o.secondNumber = 0;
  o.thirdNumber = 0;
  o.fourthNumber = -1;
  o.realNumber = -1.0f;
  o.fifthNumber = -1;
  o.processorCount = 0;
  o.spareNumber = 0;
  o.flagsA = 5;
  o.flagsB = 3;
  o.reservedBytes[0] = 0;
  o.reservedBytes[1] = 0;
  return o;
}

Tarn::TarnRenderer* newProxyRenderer() {
  TarnRendererOptions options = proxyRendererCreationOptions();
  try {
    return std::make_unique<Tarn::TarnRenderer>(options).release();
  } catch (...) {
    return nullptr;
  }
}

void deleteProxyRenderer(Tarn::TarnRenderer* renderer) {
  std::unique_ptr<Tarn::TarnRenderer> owned(renderer);
  if (owned) owned->release();
}

}  // namespace pim
