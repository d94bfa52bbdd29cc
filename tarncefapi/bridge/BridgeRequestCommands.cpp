// The requests that concern the bridge itself: previews, the UI program's announcement, queries,
// scenes, distributed rendering and the UI's windows.
#include "bridge/BridgeTransport.h"
#include "bridge/DRManager.h"
#include "bridge/EventRegistry.h"
#include "bridge/FloatingWindowKeeper.h"
#include "bridge/InitPreviewHandlerFromMessage.h"
#include "bridge/PreviewManager.h"
#include "bridge/RequestCommands.h"
#include "bridge/ReverseBytes64.h"
#include "scene/SceneManager.h"
#include "scene/ValueText.h"

#include <charconv>
#include <cstdint>

namespace TarnCef {

namespace {

// The number of a hexadecimal text of at most 16 digits; 0 for any other text.
uint64_t hexNumber(const std::string& text) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value, 16);
  // The whole text has to be consumed: "1f" gives 31, while "1fz" stops at the "z" and gives 0, as
  // does a number over 64 bits.
  if (error != std::errc() || at != end || text.empty()) return 0;
  return value;
}

// The enabled flag of a host: "0" or "1" (as a number is read); false when the text is neither.
bool readEnabled(const std::string& text, bool& enabled) {
  // Gives the caller a defined value even when the text is refused.
  enabled = false;
  return textToBool(text, enabled);
}

}  // namespace

void commandAssetSelected(RequestContext& c) { PreviewManager::instance().selectAsset(c.arg(0)); }

void commandQuery(RequestContext& c) { eventRegistry().fireEventHandlers(c.request, true, false); }

void commandCancelPreview(RequestContext&) { PreviewManager::instance().cancel(); }

// Applies the same port check as onUiLaunched beforehand, so that a bad port becomes a failed
// request with a message instead of an exception. An error from ZeroMQ while connecting still
// leaves as an exception.
void commandTarncefLaunched(RequestContext& c) {
  if (!isPortText(c.arg(0))) {
    c.fail("Not a port: \"" + c.arg(0) + "\"");
    return;
  }
  onUiLaunched(c.request);
}

// Without a current scene the answer is an empty text, not a failure.
void commandGetSceneId(RequestContext& c) { c.answer(c.scene ? c.scene->getName() : ""); }

void commandNewScene(RequestContext& c) { getSceneManager().newScene(c.arg(0), true); }

void commandGetAllDRHosts(RequestContext& c) {
  std::string json;
  if (drManager().getHostsJson(json)) {
    c.answer(json);
  } else {
    c.fail("Failed to get hosts from DRManager");
  }
}

void commandGetDRMode(RequestContext& c) { c.answer(std::to_string(drManager().getMode())); }

// A text that cannot be read as an integer selects mode 0 and so turns distributed rendering off.
// A negative number fails here, before the cast to unsigned; a number above the highest mode fails
// in setMode.
void commandSetDRMode(RequestContext& c) {
  int mode = 0;
  if (!textToInt(c.arg(0), mode)) mode = 0;
  if (mode < 0 || !drManager().setMode(static_cast<unsigned>(mode))) c.fail("Failed to set state");
}

void commandAddDRHost(RequestContext& c) {
  bool enabled = false;
  std::string id;
  // The flag is read first, so a text that is neither value fails before the manager is touched.
  // On success the answer is the new id, which later update and remove requests have to name.
  if (!readEnabled(c.arg(2), enabled) || !drManager().addHost(c.arg(0), c.arg(1), enabled, id)) {
    c.fail("Failed to add host to DRManager");
    return;
  }
  c.answer(id);
}

void commandUpdateDRHost(RequestContext& c) {
  bool enabled = false;
  // Here the id comes first, which moves the flag to argument 3 instead of 2 as in
  // commandAddDRHost.
  if (!readEnabled(c.arg(3), enabled) ||
      !drManager().updateHost(c.arg(0), c.arg(1), c.arg(2), enabled))
    c.fail("Failed to update host to DRManager");
}

void commandRemoveDRHost(RequestContext& c) {
  // Removing an unknown id succeeds, so repeating the request does no harm; a failure means that
  // the state could not be loaded or written.
  if (!drManager().removeHost(c.arg(0))) c.fail("Failed to remove host from DRManager");
}

void commandInitTexturePreviewHandler(RequestContext& c) {
  if (!initPreviewHandlerFromMessage("texture", c.request))
    c.fail("Failed to initialize previewHandler");
}

void commandInitMaterialPreviewHandler(RequestContext& c) {
  if (!initPreviewHandlerFromMessage("material", c.request))
    c.fail("Failed to initialize previewHandler");
}

void commandParentBrowserWindow(RequestContext& c) {
  // The digits carry the handle's bytes in reverse order: "0102030405060708" stands for
  // 0x0807060504030201. A text that hexNumber refuses becomes handle value 0.
  const uint64_t handle = reverseBytes64(hexNumber(c.arg(0)));
  FloatingWindowKeeper::instance().addWindow(plat::windowFromValue(handle));
}

}  // namespace TarnCef
