/*
 * Finds the host's Ruby classes by path and keeps each in a slot picked by the enum's value.
 */
#include "pim/SketchupClasses.h"

#include "pim/RubyBoundary.h"

namespace pim {

namespace {

constexpr int kClassCount = 8;

// The order must match SketchupClass, whose integer value is the index here.
const char* const kClassPaths[kClassCount] = {
    "Sketchup::Texture",
    "Sketchup::Image",
    "Sketchup::Face",
    "Sketchup::Entities",
    "Sketchup::ComponentDefinition",
    "Sketchup::Model",
    "Geom::Transformation",
    "Sketchup::Color",
};

// Registered with the garbage collector once each is found; never cleared.
VALUE g_classes[kClassCount] = {Qfalse, Qfalse, Qfalse, Qfalse, Qfalse, Qfalse, Qfalse, Qfalse};

}  // namespace

VALUE sketchupClass(SketchupClass which) {
  const int index = int(which);
  if (g_classes[index] == Qfalse) {
    const char* path = kClassPaths[index];
    VALUE found = protect([&] { return rb_path2class(path); });
    // Stored only after the look-up succeeds: an error leaves the slot Qfalse, and the next call
    // tries again.
    g_classes[index] = found;
    rb_gc_register_address(&g_classes[index]);
  }
  return g_classes[index];
}

}  // namespace pim
