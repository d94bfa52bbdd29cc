// Geom::Transformation of the SketchUp stand-in: an affine transformation kept, as SketchUp keeps
// it, as native data that begins with twelve doubles: the 3x3 linear part row after row, then the
// translation. A point p maps to M p + t.
#pragma once

#include <ruby.h>

namespace sketchup {

struct TransformationData {
  double m[12];  // m[row * 3 + column] for the 3x3 part, m[9..11] the translation
};

// Defines Geom::Transformation under the module Geom.
void defineGeomTransformation(VALUE geom);

// A new Geom::Transformation holding the data.
VALUE newTransformation(const TransformationData& data);

// The data of a Geom::Transformation (TypeError for other values).
const TransformationData& transformationData(VALUE transformation);

}  // namespace sketchup
