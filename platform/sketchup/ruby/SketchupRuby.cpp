// sketchup.so: the SketchUp Ruby API of the stand-in host, loaded with `require "sketchup"` before
// the extension module, as SketchUp defines these classes before it loads extensions.
#include "GeomTransformation.h"
#include "SketchupEntities.h"

extern "C" __attribute__((visibility("default"))) void Init_sketchup() {
  VALUE geom = rb_define_module("Geom");
  sketchup::defineGeomTransformation(geom);
  sketchup::defineSketchupEntities(rb_define_module("Sketchup"));
}
