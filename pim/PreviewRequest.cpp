/*
 * Builds what a preview request needs around the SDK calls: the item that carries the Ruby
 * callback, its exchange with the renderer's thread, and the renderer itself. SDK status codes
 * become booleans here, and a refused renderer becomes a Ruby error.
 */
#include "pim/PreviewRequest.h"

#include "pim/GcProtect.h"
#include "pim/RubyBoundary.h"
#include "pim/RubySymbolCallback.h"
#include "pim/TarnCefHandles.h"

#include "rendersdk/TarnException.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

std::unique_ptr<PreviewItem> newPreviewItem(const char* eventName, const std::string& pngPath,
                                            VALUE extra) {
  ScopedStringList list;
  TarnCefApi.TarnCef_stringListAddItem(list.get(), pngPath.c_str());
  // Made, with its path, before the extra value is protected, so that a failed allocation here
  // leaves no protection behind.
  auto item = std::make_unique<PreviewItem>();
  item->pngPath = pngPath;
  gcProtect(extra);
  // Made at once after protecting: from here on the work owns the protection.
  item->work = std::make_unique<RubySymbolCallback>(eventName, list.get(), extra);
  return item;
}

void attachPreviewItem(PreviewRenderer& preview, std::unique_ptr<PreviewItem> item) {
  // Holding the returned item until the function ends is what destroys it; it is null when nothing
  // was pending.
  std::unique_ptr<PreviewItem> replaced = preview.replacePending(std::move(item));
}

bool previewPluginId(Tarn::TarnRenderer& renderer, const char* name, int64_t& id) {
  id = TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer.handle(), name);
  // Both 0 and -1 count as no plugin.
  return id != 0 && id != -1;
}

bool setPreviewText(Tarn::TarnRenderer& renderer, int64_t id, const char* property,
                    const std::string& text) {
  return TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(
             renderer.handle(), id, property, text.c_str(), renderer.autoCommitFlag()) == 0;
}

std::unique_ptr<PreviewRenderer> newPreviewRenderer(Tarn::TarnRenderer::ImageReadyHandler handler) {
  TarnRendererOptions options = previewRendererOptions();
  std::unique_ptr<Tarn::TarnRenderer> renderer;
  try {
    renderer = std::make_unique<Tarn::TarnRenderer>(options);
  } catch (const Tarn::TarnException&) {
    raiseRuby(rb_eStandardError, "Could not get instance of TarnRenderer");
  }
  // On the heap because the handler is given this object's address as its user data, so the object
  // must not move.
  return std::make_unique<PreviewRenderer>(std::move(renderer), handler);
}

}  // namespace pim
