// The native record behind a Tarn::Scene object, and the lookup every method starts with.
//
// The record holds a counted reference to its scene of the tarncefapi scene manager, so the scene's
// memory stays valid (and no later scene can take its address) until the record lets it go. The
// scene manager may still drop the scene meanwhile: another export, or the UI, deletes it, or
// replaces it by a new scene of the same name. The lookup therefore finds the scene by the record's
// id at the start of each method and accepts it only when it is the record's own; otherwise the
// record gives its reference up and the method fails as for a deleted scene.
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

}  // namespace pim
