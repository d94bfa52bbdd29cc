/*
 * Translates the distributed-rendering mode into option bits and, when the mode is above 0, swaps
 * the renderer's host list for the enabled hosts. The bits are written in every mode, before any
 * host call.
 */
#include "pim/ApplyDrSettings.h"

#include "pim/TarnCefApi.h"
#include "pim/TarnCefHandles.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkApi.h"

#include <string>

namespace pim {

namespace {

// Bit 2 of 0x01 switched on gives 0x05; switched off again, 0x01.
uint8_t withBit(uint8_t flags, int bit, bool on) {
  return on ? uint8_t(flags | (1u << bit)) : uint8_t(flags & ~(1u << bit));
}

}  // namespace

bool applyDrSettings(Tarn::TarnRenderer& renderer, TarnRendererOptions& options) {
  const int32_t mode = TarnCefApi.TarnCef_drManagerGetMode();
  options.flagsA = withBit(options.flagsA, 2, mode != 2);
  options.flagsA = withBit(options.flagsA, 4, mode > 0);
  options.flagsA = withBit(options.flagsA, 5, mode > 0);
  options.flagsB = withBit(options.flagsB, 0, mode == 0);
  if (mode <= 0) return true;
  const std::string all = renderer.getAllHosts();
  // The old hosts go first, so that the list ends up with the enabled ones alone.
  TarnSdkApi.Tarn_TarnRenderer_clientRemoveHosts(renderer.handle(), all.c_str());
  std::string enabled;
  enabledDrHosts(enabled);
  return TarnSdkApi.Tarn_TarnRenderer_clientAddHosts(renderer.handle(), enabled.c_str()) == 0;
}

}  // namespace pim
