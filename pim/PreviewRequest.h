// What both preview functions share: the pending item of a request, and the look-up of a plugin
// of a preview renderer. Ruby thread only.
#pragma once

#include "pim/PreviewRenderer.h"
#include "pim/RubyApi.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pim {

// The pending item of a request: the extra value is protected (gcProtect) and a RubySymbolCallback
// of the event gets a copy of a new string list whose only item is the PNG path; the list is
// deleted again. The item's work unprotects the extra value when it has run or is destroyed.
std::unique_ptr<PreviewItem> newPreviewItem(const char* eventName, const std::string& pngPath,
                                            VALUE extra);

// Makes the item the preview's pending one; a replaced item that the handler never took is
// destroyed here, on the Ruby thread.
void attachPreviewItem(PreviewRenderer& preview, std::unique_ptr<PreviewItem> item);

// The id of the renderer's plugin of that name; false when it has none.
bool previewPluginId(Tarn::TarnRenderer& renderer, const char* name, int64_t& id);

// A text property of a plugin set with auto-commit; true when the renderer accepted it (0).
bool setPreviewText(Tarn::TarnRenderer& renderer, int64_t id, const char* property,
                    const std::string& text);

// A preview renderer made with previewRendererOptions and the handler; StandardError "Could not
// get instance of TarnRenderer" (RubyRaise) when the SDK refuses it.
std::unique_ptr<PreviewRenderer> newPreviewRenderer(Tarn::TarnRenderer::ImageReadyHandler handler);

}  // namespace pim
