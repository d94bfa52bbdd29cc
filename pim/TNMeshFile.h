// Tarn::TNMeshFile: proxy mesh files of the renderer made from SketchUp geometry and brought back.
//
// Each object owns a private renderer (newProxyRenderer; none when its creation failed): add_mesh
// writes meshes into it as GeomStaticMesh plugins, save joins them all into one proxy file, load
// adds a GeomMeshFile plugin for a file, and the preview and the material reads use the
// GeomMeshFile plugin last in the SDK's list. Nothing is removed from the renderer; it is released
// when the object is freed.
//
//   method                           result
//   initialize                       nil
//   save(path)                       true or false; nil without a renderer
//   add_mesh(name, points, faces, normals, front_uvs, back_uvs, material_ids, transformation)
//                                    nil (transformation: nil, false, or an Array of at least 15
//                                    numbers, a 4 × 4 matrix column after column)
//   load(path)                       true, or false (no renderer, plugin refused, or the file value
//                                    refused, the plugin then deleted)
//   add_preview_to_entities(ents)    true, or nil
//   make_default_multi_material(name) Array of names, false, or nil
//
// Every method but initialize raises ArgumentError "invalid self" for a receiver that is not a
// Tarn::TNMeshFile with its native data. Paths and names must be Strings. Without a private
// renderer every method answers its failure value. Ruby thread only.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// Defines the class under Tarn (module setup).
void defineTNMeshFileClass(VALUE tarn);

// The largest material id a proxy may use for make_default_multi_material (its result is an Array
// indexed by id).
constexpr int32_t kMaxProxyMaterialId = (1 << 20) - 1;

}  // namespace pim
