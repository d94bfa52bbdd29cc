// A counted reference that keeps a scene alive through an export whose scene change is told to the
// host's event handlers. The handlers run inside the export, on its thread, and may delete the
// scene from the scene manager; the export then still leaves the scene's operation and lock safely.
#pragma once

#include "scene/PluginContainer.h"

namespace TarnCef {

class SceneKeeper {
 public:
  explicit SceneKeeper(PluginContainer& scene) : scene_(&scene) {}

  // True when nobody but this keeper holds the scene any more (a handler deleted it): the scene and
  // its plugins end when the export returns, so the export hands none of its plugins out.
  bool lastHolder() const { return scene_->refCount() == 1; }

 private:
  ContainerRef scene_;
};

}  // namespace TarnCef
