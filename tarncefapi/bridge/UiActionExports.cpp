// Exports that only queue an action for the UI program: window commands, plugin selection, UI
// refresh and render launch.
#include "TarnCef.h"
#include "bridge/OutboundActions.h"
#include "scene/exports/ExportCall.h"

namespace {

// Queues the action when no argument is null.
template <typename... Texts>
void queueWindowAction(const char* action, Texts... texts) {
  // The fold tests every argument before a std::string is built from any of them, since making a
  // string from a null pointer is undefined. One null drops the whole action: windowSendMessage
  // with null data queues nothing.
  if (((texts == nullptr) || ...)) return;
  TarnCef::queueAction(TarnCef::Message{action, {std::string(texts)...}});
}

}  // namespace

extern "C" {

void TarnCef_windowLoadURL(const char* window, const char* url) noexcept {
  TarnCef::exportCall(__func__, [&] { queueWindowAction("windowLoadURL", window, url); });
}

void TarnCef_windowShow(const char* window) noexcept {
  TarnCef::exportCall(__func__, [&] { queueWindowAction("windowShow", window); });
}

void TarnCef_windowShowInactive(const char* window) noexcept {
  TarnCef::exportCall(__func__, [&] { queueWindowAction("windowShowInactive", window); });
}

void TarnCef_windowHide(const char* window) noexcept {
  TarnCef::exportCall(__func__, [&] { queueWindowAction("windowHide", window); });
}

void TarnCef_windowSendMessage(const char* window, const char* messageName,
                               const char* data) noexcept {
  TarnCef::exportCall(__func__,
                      [&] { queueWindowAction("windowSendMessage", window, messageName, data); });
}

// The queued name is showDevTools, without the window prefix that the other window actions carry.
void TarnCef_windowShowDevTools(const char* window) noexcept {
  TarnCef::exportCall(__func__, [&] { queueWindowAction("showDevTools", window); });
}

TarnCefBool TarnCef_sceneSelectPlugin(const char* pluginName) noexcept {
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    // The null test comes first, so selectPluginInUi is reached only with a name.
    return TarnCef::cBool(pluginName && TarnCef::selectPluginInUi(pluginName));
  });
}

void TarnCef_refreshUI(void) noexcept {
  // A refresh carries no arguments, so one waiting entry can stand for several calls; hence the
  // replacing queue call.
  TarnCef::exportCall(__func__, [&] { TarnCef::queueReplacingAction({"refreshUI", {}}); });
}

TarnCefBool TarnCef_launchRender(const char* mode) noexcept {
  return TarnCef::exportCall(__func__, TarnCefBool{0}, [&] {
    if (!mode) return TarnCefBool{0};
    TarnCef::queueReplacingAction({"launchRender", {mode}});
    // The result says only that the action was handed to the queue, not that a render has begun.
    return TarnCefBool{1};
  });
}

}  // extern "C"
