#include "pim/ToTarnTransform.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/SketchupClasses.h"

namespace pim {

RendererTransform toTarnTransform(VALUE value) {
  VALUE transformationClass = sketchupClass(SketchupClass::Transformation);
  checkRubyClass(value, transformationClass, nullptr, rb_eStandardError);
  // An object of the class made without its native data (allocate alone) has nothing to read.
  if (!RB_TYPE_P(value, T_DATA) || DATA_PTR(value) == nullptr) {
    raiseRuby(rb_eStandardError, "Expected Geom::Transformation but got an empty object");
  }
  const double* d = static_cast<const double*>(DATA_PTR(value));
  RendererTransform out{};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) out[size_t(column * 3 + row)] = float(d[row * 3 + column]);
  }
  for (int i = 0; i < 3; ++i) out[size_t(9 + i)] = float(d[9 + i]);
  return out;
}

}  // namespace pim
