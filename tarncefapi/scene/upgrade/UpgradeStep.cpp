/*
 * Gives the rule sets one way to read and change a single plugin, choosing between its parameters
 * and its user data by an UpgradeMap. Reads hand back the getter's success without a message, and
 * the "Or" variants replace a failure by a fallback. Setters pass the plugin's result and the key
 * through check, so that a rule set can stop on false. Table rows go through write to the same
 * setters, while removals, moves and the frame refresh report nothing to the caller.
 */
#include "scene/upgrade/UpgradeStep.h"

#include "scene/DebugOutput.h"
#include "scene/Plugin.h"
#include "scene/PluginContainer.h"
#include "scene/TexFrames.h"

namespace TarnCef {

namespace {

// The single place where a map becomes the bool of the Plugin accessors; anything but UserData
// means parameters.
bool inUserData(UpgradeMap map) { return map == UpgradeMap::UserData; }

}  // namespace

bool UpgradeStep::readInt(UpgradeMap map, const char* key, int& value) const {
  return plugin_.getInt(key, value, inUserData(map));
}

bool UpgradeStep::readFloat(UpgradeMap map, const char* key, float& value) const {
  return plugin_.getFloat(key, value, inUserData(map));
}

bool UpgradeStep::readBool(UpgradeMap map, const char* key, bool& value) const {
  return plugin_.getBool(key, value, inUserData(map));
}

bool UpgradeStep::readColor(UpgradeMap map, const char* key, TarnCefColor& value) const {
  return plugin_.getColor(key, value, inUserData(map));
}

bool UpgradeStep::readString(UpgradeMap map, const char* key, std::string& value) const {
  return plugin_.getString(key, value, inUserData(map));
}

bool UpgradeStep::readList(UpgradeMap map, const char* key, std::vector<std::string>& value) const {
  // The getter appends: a read that fails half-way leaves nothing behind.
  std::vector<std::string> items;
  if (!plugin_.getList(key, items, inUserData(map))) return false;
  // Replaces the caller's list instead of adding to it, and only after a complete read; on failure
  // the caller's list is unchanged.
  value = std::move(items);
  return true;
}

// Relies on a failed read leaving value alone, so the fallback survives. The caller cannot tell a
// missing key from one that holds the fallback; use readInt where that matters.
int UpgradeStep::intOr(UpgradeMap map, const char* key, int fallback) const {
  int value = fallback;
  readInt(map, key, value);
  return value;
}

float UpgradeStep::floatOr(UpgradeMap map, const char* key, float fallback) const {
  float value = fallback;
  readFloat(map, key, value);
  return value;
}

bool UpgradeStep::boolOr(UpgradeMap map, const char* key, bool fallback) const {
  bool value = fallback;
  readBool(map, key, value);
  return value;
}

bool UpgradeStep::setInt(UpgradeMap map, const char* key, int value) {
  return check(plugin_.setInt(key, value, inUserData(map)), key);
}

bool UpgradeStep::setFloat(UpgradeMap map, const char* key, float value) {
  return check(plugin_.setFloat(key, value, inUserData(map)), key);
}

bool UpgradeStep::setBool(UpgradeMap map, const char* key, bool value) {
  return check(plugin_.setBool(key, value, inUserData(map)), key);
}

bool UpgradeStep::setColor(UpgradeMap map, const char* key, const TarnCefColor& value) {
  return check(plugin_.setColor(key, value, inUserData(map)), key);
}

bool UpgradeStep::setString(UpgradeMap map, const char* key, const std::string& value) {
  return check(plugin_.setString(key, value, inUserData(map)), key);
}

bool UpgradeStep::setList(UpgradeMap map, const char* key, const std::vector<std::string>& items) {
  return check(plugin_.setList(key, items, inUserData(map)), key);
}

// A row holds its value as one number whatever its kind, and is converted here: {"film_width", P,
// Float, 36} ends as setFloat with 36.0f, and a Bool row is true for anything but 0.
bool UpgradeStep::write(const UpgradeWrite& row) {
  switch (row.kind) {
    case UpgradeKind::Int:
      // The cast drops the fraction, so 0.8 would become 0.
      return setInt(row.map, row.key, static_cast<int>(row.value));
    case UpgradeKind::Float:
      return setFloat(row.map, row.key, static_cast<float>(row.value));
    case UpgradeKind::Bool:
      return setBool(row.map, row.key, row.value != 0);
  }
  // Reached only by a kind outside the three above; it is reported as a failed write instead of
  // being skipped silently.
  return failed(row.key);
}

void UpgradeStep::removeParam(const char* key) { plugin_.removeParam(key); }

void UpgradeStep::moveToUserData(const char* oldKey, const char* newKey) {
  plugin_.moveParamToUserData(oldKey, newKey, false);
}

void UpgradeStep::refreshFrames() {
  // A copy: the refresh may touch the record whose name it is given.
  const std::string name = plugin_.name();
  refreshTexFrames(container_, name);
}

// Returns false in every case, so a caller can report and fail in one return statement. The
// message names class and key, as in SettingsGI::saturation.
bool UpgradeStep::failed(const char* key) const {
  debugOutput("Failed to set " + plugin_.className() + "::" + key);
  return false;
}

}  // namespace TarnCef
