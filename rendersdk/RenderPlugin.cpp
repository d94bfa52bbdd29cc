/*
 * Reads and writes the properties of one plugin, which is named by a renderer and an id. Each
 * operation first gets the SDK handle through handleOf and returns an empty or false result when
 * there is none, so an empty handle never reaches the SDK. Values travel either as text, which the
 * SDK converts, or as 32-bit words, which encodeValue and decodeValue translate. Writes pass the
 * renderer's auto-commit flag, and buffers the SDK allocates for a read are held by SdkBuffer or
 * takeSdkText until they are freed.
 */
#include "rendersdk/RenderPlugin.h"

#include "rendersdk/SdkText.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"

#include <vector>

namespace Tarn {

namespace {

TarnSdkRenderer* handleOf(const RenderPlugin& p) {
  return p.renderer ? p.renderer->handle() : nullptr;
}

}  // namespace

RenderPlugin RenderPlugin::fromId(TarnRenderer* renderer, int64_t id) {
  if (!renderer || !renderer->handle()) return RenderPlugin();
  if (!TarnSdkApi.Tarn_TarnRenderer_pluginExistsByID(renderer->handle(), id)) return RenderPlugin();
  return RenderPlugin(renderer, id);
}

// Looks at the two fields only and does not ask the SDK, so a plugin deleted since the handle was
// made still passes; fromId is the check against the SDK.
bool RenderPlugin::namesPlugin() const { return renderer && id != 0 && id != -1; }

std::string RenderPlugin::getPluginClass() const {
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return std::string();
  const char* cls = TarnSdkApi.Tarn_TarnRenderer_getPluginTypeByID(h, id);
  return cls ? std::string(cls) : std::string();
}

std::string RenderPlugin::getPluginName() const {
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return std::string();
  const char* name = TarnSdkApi.Tarn_TarnRenderer_getPluginName(h, id);
  return name ? std::string(name) : std::string();
}

// The SDK looks a property up by class, so the plugin's class name is fetched first. Without a
// renderer only the name is filled in and the other fields keep null and -1.
PropertyInfo RenderPlugin::getPropertyInfo(const std::string& property) const {
  PropertyInfo info;
  info.name = property;
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return info;
  info.definition = TarnSdkApi.Tarn_TarnRenderer_getPropertyDefinitionFromClass(
      h, getPluginClass().c_str(), property.c_str());
  info.typeCode = TarnSdkApi.Tarn_PluginUtils_getPropertyType(info.definition);
  info.elementCount = TarnSdkApi.Tarn_PluginUtils_getPropertyElementsCount(info.definition);
  return info;
}

bool RenderPlugin::setPropertyText(const std::string& property, const std::string& text) const {
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return false;
  return TarnSdkApi.Tarn_TarnRenderer_setPropertyValueByID(h, id, property.c_str(), text.c_str(),
                                                           renderer->autoCommitFlag()) == 0;
}

std::string RenderPlugin::getPropertyText(const std::string& property, bool* found) const {
  if (found) *found = false;
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return std::string();
  char* text = TarnSdkApi.Tarn_TarnRenderer_getPropertyValueByID(h, id, property.c_str());
  // Must be read before takeSdkText frees the text. A missing value and an empty text both return
  // "", so only this flag tells them apart.
  if (found) *found = text != nullptr;
  return takeSdkText(text);
}

std::string RenderPlugin::getValueText(const std::string& property) const {
  return getPropertyText(property);
}

bool RenderPlugin::getValueText(const char* property, std::string& out) const {
  bool found = false;
  // The output is overwritten even when nothing is found. A null name is looked up as "", since a
  // std::string cannot be built from null.
  out = getPropertyText(property ? property : "", &found);
  return found;
}

std::string RenderPlugin::getStringProperty(const std::string& property, bool& found) const {
  found = false;
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return std::string();
  uint32_t* buffer = nullptr;
  size_t count = 0;
  TarnSdkApi.Tarn_getPropertyByteArrayByID(h, id, property.c_str(), &buffer, &count);
  SdkBuffer<uint32_t> owned(buffer);
  // The test for fewer than two words must come before the subtraction below, which would
  // otherwise wrap around to a huge unsigned number.
  if (!owned || count < 2 || owned.get()[0] != uint32_t(ValueCode::Text)) return std::string();
  const size_t length = owned.get()[1];
  // The length counts bytes while the buffer counts words: with 4 words, 2 are left for text, so a
  // length of 8 passes and 9 is refused.
  if (length > (count - 2) * sizeof(uint32_t)) return std::string();
  found = true;
  // Built with an explicit length, so the text needs no terminator and keeps any zero bytes inside
  // it.
  return std::string(reinterpret_cast<const char*>(owned.get() + 2), length);
}

std::string RenderPlugin::getStringProperty(const std::string& property) const {
  bool found = false;
  return getStringProperty(property, found);
}

bool RenderPlugin::setPropertyValue(const std::string& property, const Value& value) const {
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return false;
  std::vector<uint32_t> words;
  if (!encodeValue(words, value)) return false;
  // Points into the vector without copying, so words must stay alive and unchanged until the call
  // returns.
  TarnSdkWords w{words.data(), words.size()};
  return TarnSdkApi.Tarn_TarnRenderer_setPropertyBytesValueByID(h, id, property.c_str(), &w,
                                                                renderer->autoCommitFlag()) == 0;
}

Value RenderPlugin::readPropertyValue(const std::string& property, bool* found) const {
  if (found) *found = false;
  TarnSdkRenderer* h = handleOf(*this);
  if (!h) return Value();
  uint32_t* buffer = nullptr;
  size_t count = 0;
  TarnSdkApi.Tarn_getPropertyByteArrayByID(h, id, property.c_str(), &buffer, &count);
  SdkBuffer<uint32_t> owned(buffer);
  if (!owned) return Value();
  // Set before decoding, so it says that the SDK gave words and not what they decoded to.
  if (found) *found = true;
  const uint32_t* cursor = owned.get();
  return decodeValue(cursor, owned.get() + count, renderer);
}

}  // namespace Tarn
