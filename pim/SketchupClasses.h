// The host's Ruby classes that the module tests values against.
//
// SketchUp defines them before it loads extensions, but the module looks each one up only when it
// is first needed (never while the module file loads), so that a missing class is a Ruby error of
// the call that needed it and not a crash of the load. A class found once is kept (pinned for the
// garbage collector) for the rest of the process.
#pragma once

#include "pim/RubyApi.h"

namespace pim {

enum class SketchupClass {
  Texture,              // Sketchup::Texture
  Image,                // Sketchup::Image
  Face,                 // Sketchup::Face
  Entities,             // Sketchup::Entities
  ComponentDefinition,  // Sketchup::ComponentDefinition
  Model,                // Sketchup::Model
  Transformation,       // Geom::Transformation
  Color,                // Sketchup::Color
};

// The class; a class that is not defined raises Ruby's own error of rb_path2class (ArgumentError
// "undefined class/module ...") as RubyJump (RubyBoundary.h).
VALUE sketchupClass(SketchupClass which);

}  // namespace pim
