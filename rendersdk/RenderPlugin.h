// The handle of one plugin inside a renderer, and the property operations on it. The handle
// crosses between the deliverables (the transfer exports receive a pointer to one), so its two
// fields and their order are fixed.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <cstdint>
#include <string>

namespace Tarn {

class TarnRenderer;
class Value;
struct RenderPlugin;

// A property of a plugin's class as the SDK defines it.
struct PropertyInfo {
  std::string name;
  const TarnSdkPropertyDefinition* definition = nullptr;
  int typeCode = -1;      // -1: the class has no such property
  int elementCount = -1;  // -1: a single value, otherwise a list
};

struct RenderPlugin {
  TarnRenderer* renderer = nullptr;
  int64_t id = -1;

  // The empty handle (no renderer, id -1).
  RenderPlugin() = default;
  RenderPlugin(TarnRenderer* r, int64_t pluginId) : renderer(r), id(pluginId) {}

  // A handle for the id when the SDK confirms the plugin exists, otherwise the empty handle.
  static RenderPlugin fromId(TarnRenderer* renderer, int64_t id);

  // False when the renderer is null or the id is 0 or -1.
  bool namesPlugin() const;

  // The operations below expect a handle that names a plugin; the empty handle reads as nothing
  // and refuses every write.

  // The plugin's class ("" when the SDK gives none).
  std::string getPluginClass() const;
  // The plugin's name ("" when the SDK gives none).
  std::string getPluginName() const;
  PropertyInfo getPropertyInfo(const std::string& property) const;

  // The SDK reads the text for the property's type. True when it accepted it.
  bool setPropertyText(const std::string& property, const std::string& text) const;
  // The value as text; found is set when the SDK gave one ("" otherwise).
  std::string getPropertyText(const std::string& property, bool* found = nullptr) const;
  // The value as text with its found flag dropped; the forms with a native text name return the
  // found flag and write the text.
  std::string getValueText(const std::string& property) const;
  bool getValueText(const char* property, std::string& out) const;

  // A text property read from its words: when the first word is the text code 9, the text of the
  // byte count of the second word from the third word on, and found set; anything else (no value,
  // another code, a count the words cannot hold) an empty text with found false. The SDK's buffer
  // is freed.
  std::string getStringProperty(const std::string& property, bool& found) const;
  std::string getStringProperty(const std::string& property) const;

  // Encodes the value and sends its words; false (nothing sent) when it cannot be encoded.
  bool setPropertyValue(const std::string& property, const Value& value) const;
  // The decoded value; found is set when the SDK gave words (the empty value otherwise).
  Value readPropertyValue(const std::string& property, bool* found = nullptr) const;
};

}  // namespace Tarn
