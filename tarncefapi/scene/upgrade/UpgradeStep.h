// The operations that the upgrade rules of older plugins are written with, on one plugin of a
// container: typed reads with a default, strict writes (a failure is reported and ends the rule
// set), tolerant writes, removals, moves into the user data and the frame refresh.
//
// Reads and writes go through the plugin's typed getters and setters, so each needs a metadata
// entry of an accepted type for the plugin's class and key. A write into the parameters succeeds
// only when the key exists; a write into the user data inserts or overwrites the entry and then
// refreshes the plugin's texture frames (its result is that refresh's).
//
// A failed strict write sends "Failed to set <class>::<key>" to the debugger output; the rule set
// then returns false at once, keeping what it changed before.
#pragma once

#include "scene/ValueRecords.h"

#include <string>
#include <vector>

namespace TarnCef {

class Plugin;
class PluginContainer;

// Which map of the plugin a rule addresses: the parameters or the user data.
enum class UpgradeMap { Params, UserData };

// The setter a table row writes with.
enum class UpgradeKind { Int, Float, Bool };

// One fixed write of a rule table. The value is converted to the kind's type (an int, a float,
// or a bool that is true when the value is not 0).
struct UpgradeWrite {
  const char* key;
  UpgradeMap map;
  UpgradeKind kind;
  double value;
};

class UpgradeStep {
 public:
  UpgradeStep(PluginContainer& container, Plugin& plugin)
      : container_(container), plugin_(plugin) {}

  PluginContainer& container() { return container_; }
  Plugin& plugin() { return plugin_; }

  // Typed reads; false, the value untouched, when the read fails.
  bool readInt(UpgradeMap map, const char* key, int& value) const;
  bool readFloat(UpgradeMap map, const char* key, float& value) const;
  bool readBool(UpgradeMap map, const char* key, bool& value) const;
  bool readColor(UpgradeMap map, const char* key, TarnCefColor& value) const;
  bool readString(UpgradeMap map, const char* key, std::string& value) const;
  bool readList(UpgradeMap map, const char* key, std::vector<std::string>& value) const;

  // Reads with a default: the value read, or the default when the read fails.
  int intOr(UpgradeMap map, const char* key, int fallback) const;
  float floatOr(UpgradeMap map, const char* key, float fallback) const;
  bool boolOr(UpgradeMap map, const char* key, bool fallback) const;

  // Strict writes: false, after the debugger line, when the setter refuses.
  bool setInt(UpgradeMap map, const char* key, int value);
  bool setFloat(UpgradeMap map, const char* key, float value);
  bool setBool(UpgradeMap map, const char* key, bool value);
  bool setColor(UpgradeMap map, const char* key, const TarnCefColor& value);
  bool setString(UpgradeMap map, const char* key, const std::string& value);
  bool setList(UpgradeMap map, const char* key, const std::vector<std::string>& items);

  // The rows in order, each a strict write; false at the first that fails.
  template <size_t N>
  bool apply(const UpgradeWrite (&rows)[N]) {
    for (const UpgradeWrite& row : rows) {
      if (!write(row)) return false;
    }
    return true;
  }
  bool write(const UpgradeWrite& row);

  // Erases each key from the parameters and the user data; missing keys are no error.
  template <size_t N>
  void remove(const char* const (&keys)[N]) {
    for (const char* key : keys) removeParam(key);
  }
  void removeParam(const char* key);

  // The parameter's text into the user-data key (no inversion), the parameter erased; nothing
  // when the parameter is missing.
  void moveToUserData(const char* oldKey, const char* newKey);

  // Recomputes the plugin's texture-frame parameters; the result is not used by the rules.
  void refreshFrames();

  // Sends "Failed to set <class>::<key>" to the debugger output and gives false.
  bool failed(const char* key) const;

 private:
  bool check(bool written, const char* key) const { return written || failed(key); }

  PluginContainer& container_;
  Plugin& plugin_;
};

}  // namespace TarnCef
