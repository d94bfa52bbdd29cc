// Helper scenes of the readers: the plugin JSON reader (and the tnmat/tnopt reader) build what
// they read in a private scene first and move it into the target in one locked step, so that a
// failed read leaves the target untouched.
//
// Every read makes its own helper scene, which no scene manager knows of and which is destroyed
// when the read ends; reads on different threads therefore never share one, and no scene of the
// host can be mistaken for it.
#pragma once

#include "scene/Scene.h"

#include <set>
#include <string>

namespace TarnCef {

class HelperScene final : public Scene {
 public:
  explicit HelperScene(std::string name) : Scene(std::move(name), true) {}
};

// Moves the helper's plugins into the target under the target's lock.
//
// Create mode: a top-level name already taken in the target is first renamed inside the helper
// (with its children, and the helper's references to it) to the target's unique name (the "#<n>"
// rule); the main name follows such a rename. Update mode: names stay as read.
//
// A plugin that the target already holds keeps its record (so pointers to it stay valid) when the
// class is the same: update mode copies the new values over the old ones, keeping the old keys the
// new values lack; create mode replaces all of its values. A plugin whose class changed replaces
// the old record; in update mode the old plugin is deleted with its children first.
//
// The final names of the top-level plugins are added to the set when one is given. False only when
// a rename inside the helper fails; the target is then unchanged. The helper is empty afterwards on
// success.
bool mergeHelperScene(PluginContainer& target, Scene& helper, std::string& mainName,
                      std::set<std::string>* topLevelNames, bool updateMode);

// The one name of the set that no other name of the set depends on (through the target's
// references), or the only name of the set; false, main name unchanged, when there is none.
bool pickMainPluginName(PluginContainer& target, const std::set<std::string>& topLevelNames,
                        std::string& mainName);

}  // namespace TarnCef
