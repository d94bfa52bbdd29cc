// The scene pointer a host hands to an export, checked and kept for the export's duration.
//
// A host may pass a scene it deleted, a pointer that never was a scene, or a scene that another of
// its threads deletes while the export runs. The pointer is looked up among the scenes of the scene
// manager, and a counted reference is taken in the same step, so the export either refuses the
// pointer (its failure value) or works on a scene that stays alive until it returns, even when the
// host's event handlers (which run inside the export) or another thread delete it meanwhile.
#pragma once

#include "TarnCef.h"
#include "scene/SceneManager.h"

namespace TarnCef {

class SceneKeeper {
 public:
  explicit SceneKeeper(const TarnCefScene* hostPointer) noexcept {
    try {
      scene_ = getSceneManager().acquireRegistered(hostPointer);
    } catch (...) {
      // The manager's mutex could not be taken: the pointer is refused.
    }
  }

  // False when the pointer names no scene of the manager.
  explicit operator bool() const { return static_cast<bool>(scene_); }

  // True when nobody but this keeper holds the scene any more (a handler or another thread deleted
  // it): the scene and its plugins end when the export returns, so the export hands none of its
  // plugins out.
  bool lastHolder() const { return scene_->refCount() == 1; }

 private:
  SceneRef scene_;
};

}  // namespace TarnCef
