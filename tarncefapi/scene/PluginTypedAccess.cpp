// Typed access to a record's values: raw reads and writes of the value texts, and the getters and
// setters that first check the key's declared type in the plugin metadata.
#include "scene/Plugin.h"

#include "scene/PluginMeta.h"
#include "scene/PluginOwnerLock.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"

#include <initializer_list>
#include <optional>

namespace TarnCef {

namespace {

// Looks the key up under the class name of the record. A null result stands for a key without
// metadata; the three checks below answer false for it, so typed access to an undeclared key ends
// before the value texts are touched.
const ParamInfo* metaOf(const Plugin& plugin, const std::string& key) {
  return getPluginMeta(plugin.className(), key);
}

// Compares whole names, so a caller that accepts both "float" and "double" has to list both; a
// null meta matches nothing.
bool typeIsOneOf(const ParamInfo* meta, std::initializer_list<const char*> accepted) {
  if (!meta) return false;
  for (const char* type : accepted) {
    if (meta->type == type) return true;
  }
  return false;
}

// A "string" key, or one whose type is not a value type (a plugin reference).
bool isStringOrReference(const ParamInfo* meta) {
  // The second half works by exclusion: a type name that isValueTypeName does not know counts as a
  // reference, so a plugin type needs no entry here to be accepted.
  return meta && (meta->type == "string" || !isValueTypeName(meta->type));
}

// A list whose element type is "string" or not a value type.
bool isListOfStringsOrReferences(const ParamInfo* meta) {
  // Judges the element type in listType, not type, and asks for isList first: a single string key
  // is refused here even though isStringOrReference takes it.
  return meta && meta->isList && (meta->listType == "string" || !isValueTypeName(meta->listType));
}

}  // namespace

// ---- raw reads ---------------------------------------------------------------------------------

bool Plugin::lockedLookup(const std::string& key, std::string& out, bool fromUserData) const {
  // The text is copied out under the guard, so the read methods parse their own copy after the
  // guard is released and no reference into the maps escapes.
  PluginOwnerLock guard(*this);
  const TextMap& map = fromUserData ? userData_ : params_;
  const auto found = map.find(key);
  // A missing key leaves the out text as it was; no entry is made by reading.
  if (found == map.end()) return false;
  out = found->second;
  return true;
}

// False means either that the key is missing or that its text does not parse as a bool; the caller
// cannot tell which. The other parsing reads below work the same way.
bool Plugin::readBool(const std::string& key, bool& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToBool(text, out);
}

bool Plugin::readInt(const std::string& key, int& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToInt(text, out);
}

bool Plugin::readFloat(const std::string& key, float& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToFloat(text, out);
}

bool Plugin::readColor(const std::string& key, TarnCefColor& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToColor(text, out);
}

bool Plugin::readVector(const std::string& key, TarnCefVector& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToVector(text, out);
}

bool Plugin::readMatrix(const std::string& key, TarnCefMatrix& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToMatrix(text, out);
}

bool Plugin::readTransform(const std::string& key, TarnCefTransform& out, bool fromUserData) const {
  std::string text;
  return lockedLookup(key, text, fromUserData) && textToTransform(text, out);
}

// Hands out the stored text as it stands, with no parsing, so false here means only that the key
// is missing.
bool Plugin::readText(const std::string& key, std::string& out, bool fromUserData) const {
  return lockedLookup(key, out, fromUserData);
}

// ---- raw writes --------------------------------------------------------------------------------

bool Plugin::storeText(const std::string& key, std::string text, bool toUserData) {
  // The guard comes first because it also supplies the owner, which is null for a record without a
  // container; the owner's steps below are then skipped. As held is declared later, it is released
  // before the guard.
  PluginOwnerLock guard(*this);
  PluginContainer* owner = guard.container();
  // The record, and the frames the refresh writes, are indexed by the owner as the write ends; a
  // record that was pending before stays so (its writer may still hold its maps).
  std::optional<CriticalSectionLock> held;
  // Carries the answer of writesStart to writesDone; without an owner it stays at its default and
  // is not used.
  ReferrerIndex::PendingMark mark;
  if (owner) {
    held.emplace(owner->criticalSection());
    mark = owner->writesStart(*held);
  }
  noteValuesChanged();
  bool stored = true;
  if (!toUserData) {
    const auto found = params_.find(key);
    // A write to params_ only replaces: an unknown key is refused and none is added.
    if (found == params_.end()) return false;
    found->second = std::move(text);
  } else {
    // User data, unlike params_, takes new keys: the entry is made when missing and overwritten
    // when present.
    userData_[key] = std::move(text);
    // The refresh follows the store, and its answer becomes that of the write: false can come back
    // with the new text already in userData_. Without an owner there is no refresh and the result
    // stays true.
    if (owner) stored = refreshTexFrames(*owner, name_);
  }
  // Also reached when the refresh answered false, since the text has changed by then.
  if (owner) owner->writesDone(*held, mark);
  return stored;
}

// The conversion runs first, so a value that cannot be turned into text leaves the maps alone and
// takes no lock.
bool Plugin::writeBool(const std::string& key, bool value, bool toUserData) {
  std::string text;
  return boolToText(value, text) && storeText(key, std::move(text), toUserData);
}

bool Plugin::writeInt(const std::string& key, int value, bool toUserData) {
  std::string text;
  return intToString(value, text) && storeText(key, std::move(text), toUserData);
}

bool Plugin::writeFloat(const std::string& key, float value, bool toUserData) {
  std::string text;
  return floatToText(value, text) && storeText(key, std::move(text), toUserData);
}

// colorToText returns its text directly and reports no failure, so the result is that of storeText
// alone; vector, matrix and transform follow the same path.
bool Plugin::writeColor(const std::string& key, const TarnCefColor& value, bool toUserData) {
  return storeText(key, colorToText(value), toUserData);
}

bool Plugin::writeVector(const std::string& key, const TarnCefVector& value, bool toUserData) {
  return storeText(key, vectorToText(value), toUserData);
}

bool Plugin::writeMatrix(const std::string& key, const TarnCefMatrix& value, bool toUserData) {
  return storeText(key, matrixToText(value), toUserData);
}

bool Plugin::writeTransform(const std::string& key, const TarnCefTransform& value,
                            bool toUserData) {
  return storeText(key, transformToText(value), toUserData);
}

bool Plugin::writeText(const std::string& key, const std::string& value, bool toUserData) {
  std::string text;
  return stringToText(value, text) && storeText(key, std::move(text), toUserData);
}

// ---- typed getters -----------------------------------------------------------------------------

bool Plugin::getBool(const std::string& key, bool& out, bool fromUserData) const {
  // The declared type is checked even when reading user data, so a key known only to userData_ is
  // refused here while readBool would find it. "bool" and "integer" keys are open to both getBool
  // and getInt.
  return typeIsOneOf(metaOf(*this, key), {"bool", "integer"}) && readBool(key, out, fromUserData);
}

bool Plugin::getInt(const std::string& key, int& out, bool fromUserData) const {
  return typeIsOneOf(metaOf(*this, key), {"bool", "integer"}) && readInt(key, out, fromUserData);
}

bool Plugin::getFloat(const std::string& key, float& out, bool fromUserData) const {
  // A "double" key is read through a float as well, so the result has float precision.
  return typeIsOneOf(metaOf(*this, key), {"float", "double"}) && readFloat(key, out, fromUserData);
}

bool Plugin::getColor(const std::string& key, TarnCefColor& out, bool fromUserData) const {
  return typeIsOneOf(metaOf(*this, key), {"color", "acolor"}) && readColor(key, out, fromUserData);
}

bool Plugin::getVector(const std::string& key, TarnCefVector& out, bool fromUserData) const {
  return typeIsOneOf(metaOf(*this, key), {"vector"}) && readVector(key, out, fromUserData);
}

bool Plugin::getMatrix(const std::string& key, TarnCefMatrix& out, bool fromUserData) const {
  return typeIsOneOf(metaOf(*this, key), {"matrix"}) && readMatrix(key, out, fromUserData);
}

bool Plugin::getTransform(const std::string& key, TarnCefTransform& out, bool fromUserData) const {
  return typeIsOneOf(metaOf(*this, key), {"transform"}) && readTransform(key, out, fromUserData);
}

bool Plugin::getString(const std::string& key, std::string& out, bool fromUserData) const {
  return isStringOrReference(metaOf(*this, key)) && readText(key, out, fromUserData);
}

bool Plugin::getList(const std::string& key, std::vector<std::string>& out,
                     bool fromUserData) const {
  // Checked before anything is read, so a refused key leaves the out list untouched.
  if (!isListOfStringsOrReferences(metaOf(*this, key))) return false;
  std::string text;
  if (!readText(key, text, fromUserData)) return false;
  parseListValue(text, out);
  return true;
}

// ---- typed setters -----------------------------------------------------------------------------

bool Plugin::setBool(const std::string& key, bool value, bool toUserData) {
  return typeIsOneOf(metaOf(*this, key), {"bool", "integer"}) && writeBool(key, value, toUserData);
}

bool Plugin::setInt(const std::string& key, int value, bool toUserData) {
  // Wider than getInt, as a whole number also fits a floating key: setInt(key, 3) on a "float" key
  // passes this check, yet getInt on that key is refused and the value is read back with getFloat.
  return typeIsOneOf(metaOf(*this, key), {"bool", "integer", "float", "double"}) &&
         writeInt(key, value, toUserData);
}

bool Plugin::setFloat(const std::string& key, float value, bool toUserData) {
  // Integer keys are refused, so no fraction ends up in one.
  return typeIsOneOf(metaOf(*this, key), {"float", "double"}) && writeFloat(key, value, toUserData);
}

bool Plugin::setColor(const std::string& key, const TarnCefColor& value, bool toUserData) {
  return typeIsOneOf(metaOf(*this, key), {"color", "acolor"}) && writeColor(key, value, toUserData);
}

bool Plugin::setVector(const std::string& key, const TarnCefVector& value, bool toUserData) {
  return typeIsOneOf(metaOf(*this, key), {"vector"}) && writeVector(key, value, toUserData);
}

bool Plugin::setMatrix(const std::string& key, const TarnCefMatrix& value, bool toUserData) {
  return typeIsOneOf(metaOf(*this, key), {"matrix"}) && writeMatrix(key, value, toUserData);
}

bool Plugin::setTransform(const std::string& key, const TarnCefTransform& value, bool toUserData) {
  return typeIsOneOf(metaOf(*this, key), {"transform"}) && writeTransform(key, value, toUserData);
}

bool Plugin::setString(const std::string& key, const std::string& value, bool toUserData) {
  return isStringOrReference(metaOf(*this, key)) && writeText(key, value, toUserData);
}

bool Plugin::setList(const std::string& key, const std::vector<std::string>& items,
                     bool toUserData) {
  // The list goes to storeText directly, past the stringToText step of writeText; its text is not
  // built at all when the key is refused.
  return isListOfStringsOrReferences(metaOf(*this, key)) &&
         storeText(key, listToText(items), toUserData);
}

}  // namespace TarnCef
