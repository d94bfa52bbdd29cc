// Exports of the preview manager for the host: enabling the previews, releasing their renderers,
// and a preview's renderer for the host's own settings.
#include "TarnCef.h"
#include "bridge/PreviewManager.h"
#include "scene/exports/ExportCall.h"

extern "C" {

void TarnCef_previewStartup(void) noexcept {
  TarnCef::exportCall(__func__, [&] { TarnCef::PreviewManager::instance().startup(); });
}

void TarnCef_previewShutdown(void) noexcept {
  TarnCef::exportCall(__func__, [&] { TarnCef::PreviewManager::instance().shutdown(); });
}

TarnCefRenderer* TarnCef_getPreviewRenderer(const char* kind) noexcept {
  return TarnCef::exportCall(__func__, static_cast<TarnCefRenderer*>(nullptr), [&] {
    return kind ? TarnCef::PreviewManager::instance().getRenderer(kind) : nullptr;
  });
}

}  // extern "C"
