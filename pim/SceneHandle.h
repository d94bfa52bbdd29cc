// The native record behind a Tarn::Scene object, and the lookup every method starts with.
//
// The record holds a counted reference to its scene of the tarncefapi scene manager, so the scene's
// memory stays valid (and no later scene can take its address) until the record lets it go. The
// scene manager may still drop the scene meanwhile: another export, or the UI, deletes it, or
// replaces it by a new scene of the same name. The lookup therefore finds the scene by the record's
// id at the start of each method and accepts it only when it is the record's own; otherwise the
// record gives its reference up and the method fails as for a deleted scene.
//
// A method keeps its scene with a counted reference of its own (SceneKeep) from the lookup to its
// end: Ruby code that runs meanwhile (an argument's to_s, a block, an event callback, another Ruby
// thread the interpreter switches to) may delete the scene or the object, and the scene's memory
// must outlive the method's last use of it.
//
// Ruby thread only.
#pragma once

#include "pim/RubyApi.h"
#include "pim/TarnCefApi.h"

#include <string>

namespace pim {

struct SceneHandle {
  // The scene with one counted reference of the record, or null (before initialize, after
  // delete!, or once the scene manager no longer holds it).
  TarnCefScene* scene = nullptr;
  // The scene's name in the scene manager ("" before initialize; after delete! "___deleted___"
  // followed by the old id).
  std::string id;

  SceneHandle() = default;
  ~SceneHandle();
  SceneHandle(const SceneHandle&) = delete;
  SceneHandle& operator=(const SceneHandle&) = delete;

  // Takes a reference of the scene (null: none) in place of the one held.
  void hold(TarnCefScene* scene);
  // True when the scene manager holds the record's scene under the record's id.
  bool sceneIsCurrent() const;
};

// A counted reference of a scene for a scope (null: none).
class SceneKeep {
 public:
  explicit SceneKeep(TarnCefScene* scene);
  ~SceneKeep();
  SceneKeep(const SceneKeep&) = delete;
  SceneKeep& operator=(const SceneKeep&) = delete;
  TarnCefScene* get() const { return scene_; }

 private:
  TarnCefScene* scene_;
};

// The class Tarn::Scene once defined (Qnil before).
VALUE sceneClass();
// The record's data type (for the allocator and the checks).
const rb_data_type_t& sceneHandleType();

// The lookup at the start of every method: ArgumentError "invalid self" when self is not a kind of
// Tarn::Scene with a native record; StandardError "Scene referenced by id "<id>" is NULL!" when the
// record has no scene, or its scene is no longer the one the scene manager holds under its id.
SceneHandle& sceneHandleOf(VALUE self);

// The scene of a Tarn::Scene after the lookup (StandardError "Could not extract CefScene" when it
// has none).
TarnCefScene* cefSceneOf(VALUE self);

// The scene of a Tarn::Scene after the lookup, kept for the caller's scope.
SceneKeep keptSceneOf(VALUE self);

}  // namespace pim
