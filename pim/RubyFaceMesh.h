// The Ruby road of a collection's faces: SketchUp's Ruby API reads the faces (Sketchup::Entities,
// its Sketchup::Face elements and their `mesh`), for definitions whose faces may carry cut
// openings. Ruby thread only; Ruby errors pass as exceptions (RubyJump, RubyRaise).
#pragma once

#include "pim/FaceCollector.h"
#include "pim/RubyApi.h"

namespace pim {

class RubyFaceMesh : public RubyFaceRoad {
 public:
  // entities: the Ruby collection (anything but exactly a Sketchup::Entities reads nothing).
  explicit RubyFaceMesh(VALUE entities) : entities_(entities) {}

  // The collection's Sketchup::Face elements in order (grep, then to_a).
  bool takeFaces(size_t count) override;
  bool faceAt(size_t index, SUFaceRef& face) override;
  // The face's mesh with points, both texture coordinates and normals (flags 7): count_points and
  // count_polygons (toInt32: StandardError for anything but an Integer), then every point_at,
  // normal_at, uv_at(i, true) and uv_at(i, false) and every polygon_at. A nil or false answer, a
  // polygon of fewer than three entries or a corner entry that is 0 or beyond the points drops the
  // face; a corner's edge bit is 1 when its entry is above 0.
  bool readMesh(size_t index, FaceCollector& collector) override;

 private:
  VALUE entities_;
  VALUE faces_ = Qnil;
};

}  // namespace pim
