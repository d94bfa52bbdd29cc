/*
 * Ties the lifetime of a Ruby object to a counted scene of the scene manager. A method passes its
 * self to the lookup, which checks type, record and current ownership in that order and raises at
 * the first failure. Collection of the object runs freeHandle, which may also delete the scene
 * from the manager.
 */
#include "pim/SceneHandle.h"

#include "pim/RubyBoundary.h"

#include "scene/Scene.h"

namespace pim {

namespace {

void freeHandle(void* data) {
  auto* handle = static_cast<SceneHandle*>(data);
  // The object owned its scene: it goes with the object, unless the scene manager holds another
  // scene under the name by now.
  if (handle->scene && handle->sceneIsCurrent()) TarnCefApi.TarnCef_sceneDelete(handle->scene);
  // Runs after the scene's deletion because the destructor gives up the reference that keeps the
  // pointer valid.
  delete handle;
}

size_t handleSize(const void*) { return sizeof(SceneHandle); }

// The mark entry is null because the record stores no VALUE; Ruby calls freeHandle directly while
// sweeping.
const rb_data_type_t kSceneHandleType = {"Tarn::Scene",
                                         {nullptr, freeHandle, handleSize, nullptr, {nullptr}},
                                         nullptr,
                                         nullptr,
                                         RUBY_TYPED_FREE_IMMEDIATELY};

}  // namespace

SceneHandle::~SceneHandle() { hold(nullptr); }

void SceneHandle::hold(TarnCefScene* next) {
  // The new reference comes first, so holding the same scene again takes a count of 1 to 2 and
  // back, never through 0.
  if (next) next->addRef();
  TarnCefScene* old = scene;
  scene = next;
  if (old) old->release();
}

bool SceneHandle::sceneIsCurrent() const {
  return scene && TarnCefApi.TarnCef_sceneGet && TarnCefApi.TarnCef_sceneGet(id.c_str()) == scene;
}

SceneKeep::SceneKeep(TarnCefScene* scene) : scene_(scene) {
  if (scene_) scene_->addRef();
}

SceneKeep::~SceneKeep() {
  if (scene_) scene_->release();
}

const rb_data_type_t& sceneHandleType() { return kSceneHandleType; }

SceneHandle& sceneHandleOf(VALUE self) {
  if (!rb_typeddata_is_kind_of(self, &kSceneHandleType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  auto& handle = *static_cast<SceneHandle*>(DATA_PTR(self));
  if (handle.scene && !handle.sceneIsCurrent()) handle.hold(nullptr);  // gone from the manager
  if (!handle.scene) {
    raiseRuby(rb_eStandardError, "Scene referenced by id \"" + handle.id + "\" is NULL!");
  }
  return handle;
}

TarnCefScene* cefSceneOf(VALUE self) {
  TarnCefScene* scene = sceneHandleOf(self).scene;
  if (!scene) raiseRuby(rb_eStandardError, "Could not extract CefScene");
  return scene;
}

SceneKeep keptSceneOf(VALUE self) { return SceneKeep(sceneHandleOf(self).scene); }

}  // namespace pim
