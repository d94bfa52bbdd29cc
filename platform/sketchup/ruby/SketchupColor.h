// Sketchup::Color of the stand-in: red, green, blue and alpha bytes; new(red, green, blue[, alpha
// 255]) and the four readers.
#pragma once

#include <ruby.h>

namespace sketchup {

void defineSketchupColor(VALUE sketchupModule);

}  // namespace sketchup
