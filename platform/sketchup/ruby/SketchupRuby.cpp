// sketchup.so: the SketchUp Ruby API of the stand-in host, loaded with `require "sketchup"` before
// the extension module, as SketchUp defines these classes before it loads extensions.
#include "GeomPolygonMesh.h"
#include "GeomTransformation.h"
#include "SketchupColor.h"
#include "SketchupEntities.h"

extern "C" __attribute__((visibility("default"))) void Init_sketchup() {
  VALUE geom = rb_define_module("Geom");
  sketchup::defineGeomTransformation(geom);
  sketchup::defineGeomPolygonMesh(geom);
  VALUE su = rb_define_module("Sketchup");
  sketchup::defineSketchupEntities(su);
  sketchup::defineSketchupColor(su);
}
