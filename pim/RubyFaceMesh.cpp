/*
 * Reads the faces of a SketchUp collection through Ruby method calls and copies each face's mesh
 * into the arrays of a FaceCollector. takeFaces must come first, because it fills the faces_ list
 * that faceAt and readMesh index. Method calls on Ruby objects run under protect, so that a Ruby
 * error arrives as a C++ exception instead of jumping over C++ frames. A false result tells the
 * caller that the collection or the face could not be read this way.
 */
#include "pim/RubyFaceMesh.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyIntegers.h"
#include "pim/RubyNumbers.h"
#include "pim/SketchupClasses.h"

namespace pim {

namespace {

// Mesh flags: points, front texture coordinates, back texture coordinates and normals.
constexpr int kMeshFlags = 7;

VALUE call0(VALUE receiver, const char* method) {
  const ID id = rb_intern(method);
  return protect([&] { return rb_funcall(receiver, id, 0); });
}

VALUE callWithIndex(VALUE receiver, const char* method, long index) {
  const ID id = rb_intern(method);
  return protect([&] { return rb_funcall(receiver, id, 1, LONG2NUM(index)); });
}

// The three coordinates of a point or vector (its to_a); false when it has fewer.
bool readTriple(VALUE value, double* out) {
  VALUE numbers = call0(value, "to_a");
  if (!RB_TYPE_P(numbers, T_ARRAY) || RARRAY_LEN(numbers) < 3) return false;
  for (long i = 0; i < 3; ++i) {
    VALUE number = rb_ary_entry(numbers, i);
    // rb_num2dbl raises for a value that is no number, so each conversion is protected; entries
    // after the third are ignored.
    protect([&] {
      out[i] = rb_num2dbl(number);
      return Qnil;
    });
  }
  RB_GC_GUARD(numbers);
  return true;
}

}  // namespace

bool RubyFaceMesh::takeFaces(size_t count) {
  if (!isExactly(entities_, sketchupClass(SketchupClass::Entities))) return false;
  VALUE faceClass = sketchupClass(SketchupClass::Face);
  VALUE entities = entities_;
  VALUE found = protect([&] { return rb_funcall(entities, rb_intern("grep"), 1, faceClass); });
  VALUE list = call0(found, "to_a");
  if (!RB_TYPE_P(list, T_ARRAY)) return false;
  // The list is stored even when its length differs from the count; the mismatch shows only in the
  // false result.
  faces_ = list;
  return size_t(RARRAY_LEN(list)) == count;
}

bool RubyFaceMesh::faceAt(size_t index, SUFaceRef& face) {
  VALUE element = rb_ary_entry(faces_, long(index));
  // The T_DATA test must come before DATA_PTR, which reads a fixed slot of the object's struct.
  if (!isExactly(element, sketchupClass(SketchupClass::Face)) || !RB_TYPE_P(element, T_DATA)) {
    return false;
  }
  face.ptr = DATA_PTR(element);
  return true;
}

bool RubyFaceMesh::readMesh(size_t index, FaceCollector& collector) {
  VALUE face = rb_ary_entry(faces_, long(index));
  VALUE mesh = protect([&] { return rb_funcall(face, rb_intern("mesh"), 1, INT2FIX(kMeshFlags)); });
  const int32_t pointCount = toInt32(call0(mesh, "count_points"));
  const int32_t polygonCount = toInt32(call0(mesh, "count_polygons"));
  if (pointCount < 0 || polygonCount < 0) return false;
  // The loops below write by index and never grow the arrays, so the sizes must be set first.
  collector.sizeFace(size_t(pointCount), size_t(polygonCount));
  for (long i = 1; i <= pointCount; ++i) {
    VALUE point = callWithIndex(mesh, "point_at", i);
    VALUE normal = callWithIndex(mesh, "normal_at", i);
    VALUE front =
        protect([&] { return rb_funcall(mesh, rb_intern("uv_at"), 2, LONG2NUM(i), Qtrue); });
    VALUE back =
        protect([&] { return rb_funcall(mesh, rb_intern("uv_at"), 2, LONG2NUM(i), Qfalse); });
    if (!RB_TEST(point) || !RB_TEST(normal) || !RB_TEST(front) || !RB_TEST(back)) return false;
    // Mesh indices start at 1 and the arrays at 0: point 2 fills elements 3 to 5.
    const size_t at = 3 * size_t(i - 1);
    if (!readTriple(point, &collector.positions[at]) ||
        !readTriple(normal, &collector.normals[at]) ||
        !readTriple(front, &collector.frontCoordinates[at]) ||
        !readTriple(back, &collector.backCoordinates[at])) {
      return false;
    }
  }
  for (long i = 1; i <= polygonCount; ++i) {
    VALUE polygon = callWithIndex(mesh, "polygon_at", i);
    if (!RB_TEST(polygon)) return false;
    if (!RB_TYPE_P(polygon, T_ARRAY) || RARRAY_LEN(polygon) < 3) return false;
    // Only the first three entries of a polygon are read, as the corners of one triangle.
    for (long k = 0; k < 3; ++k) {
      const int64_t entry = rubyInteger(rb_ary_entry(polygon, k));
      if (entry == 0 || entry > pointCount || entry < -int64_t(pointCount)) return false;
      const size_t corner = 3 * size_t(i - 1) + size_t(k);
      // The sign carries the edge bit and the size the point: entry -4 gives point index 3 with
      // bit 0, entry 4 the same index with bit 1.
      collector.corners[corner] = size_t(entry > 0 ? entry : -entry) - 1;
      collector.edgeBits[corner] = entry > 0 ? 1 : 0;
    }
  }
  RB_GC_GUARD(mesh);
  RB_GC_GUARD(face);
  return true;
}

}  // namespace pim
