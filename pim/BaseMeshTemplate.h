// Tarn::BaseMeshTemplate: the eight tables that hold one definition's faces (points, faces,
// normals, material_table, material_ids, front_uvs, back_uvs, edge_visibility), created by the
// template's allocator and never replaced, and the template's id (nil; an Integer definition id or
// the String "Model", set by the traversal; Ruby cannot read it).
//
// Methods: initialize(*args) (ignores them), the eight table readers, inherit? (the material
// table's inherit flag), empty? (no points), materials, parse_uvs_with_inheritance(front, back,
// u scale, v scale) and parse_uvs_without_inheritance(front, back) (each a two-element Array of
// texture-coordinate tables; they work on their arguments). Methods of an object without its record
// raise ArgumentError "invalid self".
#pragma once

#include "pim/RubyApi.h"
#include "pim/TableRecords.h"

namespace pim {

void defineBaseMeshTemplateClass(VALUE tarn);

VALUE baseMeshTemplateClass();

// The native record of a template (its table pointers stay valid while the template lives);
// ArgumentError "invalid self" for anything else.
MeshTemplateRecord& meshTemplateRecord(VALUE meshTemplate);

// Sets the template's id (nil, an Integer or a String; kept alive by the template).
void setMeshTemplateId(VALUE meshTemplate, VALUE id);

}  // namespace pim
