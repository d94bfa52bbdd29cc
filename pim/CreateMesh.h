// Tarn.create_mesh(name, points, faces, normals, front UVs, back UVs, material ids, edge
// visibility, dynamic): one "GeomStaticMesh" of the live renderer (StaticMesh.h), replacing a
// plugin of the same name, with map channel 1 from the front UVs and channel 2 from the back UVs,
// both indexed by the face table. The name must be a String (StandardError "Expected String but got
// <class>"); each table must be a kind of its class (ArgumentError "invalid self"); every dynamic
// value but false sets dynamic_geometry (nil too). StandardError "Could not get instance of
// TarnRenderer" when the live renderer cannot be made. Returns nil.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

VALUE tarnCreateMesh(VALUE self, VALUE name, VALUE points, VALUE faces, VALUE normals,
                     VALUE frontUvs, VALUE backUvs, VALUE materialIds, VALUE edgeVisibility,
                     VALUE dynamic);

}  // namespace pim
