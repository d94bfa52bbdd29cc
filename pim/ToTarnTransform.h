// A SketchUp transformation as a renderer transform.
#pragma once

#include "pim/RubyApi.h"

#include <array>

namespace pim {

// Twelve 32-bit floats: the 3x3 matrix as its three column vectors (x, y, z each), then the offset;
// the renderer's transform record (Tarn::Value::transform).
using RendererTransform = std::array<float, 12>;

// The value must be exactly a Geom::Transformation (StandardError "Expected Geom::Transformation
// but got <class>"). Its native data begins with twelve doubles: the 3x3 part row after row (d0 to
// d8), then the translation (d9 to d11). The result's columns are (d0, d3, d6), (d1, d4, d7), (d2,
// d5, d8) and its offset (d9, d10, d11), each narrowed to a float. Failures throw RubyRaise.
RendererTransform toTarnTransform(VALUE value);

}  // namespace pim
