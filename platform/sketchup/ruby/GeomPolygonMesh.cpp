/*
 * Backs three Ruby classes with native memory: each object wraps a heap struct that an alloc
 * function creates and the garbage collector frees. Points and vectors share one struct and one
 * set of methods, while a mesh keeps flat lists that its readers slice by 1-based index. A mesh is
 * filled either from Ruby, through addPoint and then addPolygon, whose corners must already exist,
 * or from native code in one step through newPolygonMesh. defineGeomPolygonMesh has to run first,
 * because the class values used to make new objects are nil until then.
 */
#include "GeomPolygonMesh.h"

namespace sketchup {

namespace {

// One struct serves both Geom::Point3d and Geom::Vector3d; the zeros are what an object made
// without arguments holds.
struct Triple {
  double v[3] = {0, 0, 0};
};

void freeTriple(void* data) { delete static_cast<Triple*>(data); }
size_t tripleSize(const void*) { return sizeof(Triple); }

// The type checks compare against this record. Its mark function is null because a Triple holds no
// Ruby values, and its free function only deletes, without calling Ruby, as
// RUBY_TYPED_FREE_IMMEDIATELY demands.
const rb_data_type_t kTripleType = {"Geom triple",
                                    {nullptr, freeTriple, tripleSize, nullptr, {nullptr}},
                                    nullptr,
                                    nullptr,
                                    RUBY_TYPED_FREE_IMMEDIATELY};

void freeMesh(void* data) { delete static_cast<PolygonMeshData*>(data); }
size_t meshSize(const void*) { return sizeof(PolygonMeshData); }

const rb_data_type_t kMeshType = {"Geom::PolygonMesh",
                                  {nullptr, freeMesh, meshSize, nullptr, {nullptr}},
                                  nullptr,
                                  nullptr,
                                  RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_point = Qnil;
VALUE g_vector = Qnil;
VALUE g_mesh = Qnil;

VALUE allocateTriple(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kTripleType, new Triple());
}

Triple& tripleOf(VALUE self) {
  return *static_cast<Triple*>(rb_check_typeddata(self, &kTripleType));
}

// Instantiates with no arguments, so tripleInitialize leaves the zeros, then writes the
// coordinates directly. klass must have been through defineTriple, or tripleOf raises TypeError.
VALUE newTriple(VALUE klass, const double* v) {
  VALUE object = rb_class_new_instance(0, nullptr, klass);
  for (int i = 0; i < 3; ++i) tripleOf(object).v[i] = v[i];
  return object;
}

VALUE tripleInitialize(int argc, VALUE* argv, VALUE self) {
  if (argc != 0 && argc != 3) rb_raise(rb_eArgError, "expected 0 or 3 numbers");
  for (int i = 0; i < argc; ++i) tripleOf(self).v[i] = NUM2DBL(argv[i]);
  return self;
}

VALUE tripleX(VALUE self) { return DBL2NUM(tripleOf(self).v[0]); }
VALUE tripleY(VALUE self) { return DBL2NUM(tripleOf(self).v[1]); }
VALUE tripleZ(VALUE self) { return DBL2NUM(tripleOf(self).v[2]); }

VALUE tripleToArray(VALUE self) {
  const Triple& t = tripleOf(self);
  return rb_ary_new_from_args(3, DBL2NUM(t.v[0]), DBL2NUM(t.v[1]), DBL2NUM(t.v[2]));
}

// A value of another type compares unequal instead of raising. Points and vectors share
// kTripleType, so a point equals a vector with the same coordinates; there is no tolerance.
VALUE tripleEqual(VALUE self, VALUE other) {
  if (!rb_typeddata_is_kind_of(other, &kTripleType)) return Qfalse;
  const Triple& a = tripleOf(self);
  const Triple& b = tripleOf(other);
  return a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] ? Qtrue : Qfalse;
}

void defineTriple(VALUE klass) {
  rb_define_alloc_func(klass, allocateTriple);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(tripleInitialize), -1);
  rb_define_method(klass, "x", RUBY_METHOD_FUNC(tripleX), 0);
  rb_define_method(klass, "y", RUBY_METHOD_FUNC(tripleY), 0);
  rb_define_method(klass, "z", RUBY_METHOD_FUNC(tripleZ), 0);
  rb_define_method(klass, "to_a", RUBY_METHOD_FUNC(tripleToArray), 0);
  rb_define_method(klass, "==", RUBY_METHOD_FUNC(tripleEqual), 1);
}

PolygonMeshData& meshOf(VALUE self) {
  return *static_cast<PolygonMeshData*>(rb_check_typeddata(self, &kMeshType));
}

VALUE allocateMesh(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kMeshType, new PolygonMeshData);
}

VALUE countPoints(VALUE self) { return SIZET2NUM(meshOf(self).points.size() / 3); }

VALUE countPolygons(VALUE self) { return SIZET2NUM(meshOf(self).polygons.size() / 3); }

// The triple at a 1-based index of a list of three doubles per item, or nil.
VALUE tripleAt(VALUE klass, const std::vector<double>& list, VALUE index) {
  const long i = NUM2LONG(index);
  // Testing i < 1 first keeps zero and negatives away from the unsigned cast. Six doubles make two
  // items: index 2 starts at list[3], index 3 gives nil.
  if (i < 1 || size_t(i) > list.size() / 3) return Qnil;
  return newTriple(klass, &list[3 * size_t(i - 1)]);
}

VALUE pointAt(VALUE self, VALUE index) { return tripleAt(g_point, meshOf(self).points, index); }

VALUE normalAt(VALUE self, VALUE index) { return tripleAt(g_vector, meshOf(self).normals, index); }

VALUE uvAt(VALUE self, VALUE index, VALUE front) {
  const PolygonMeshData& mesh = meshOf(self);
  return tripleAt(g_point, RTEST(front) ? mesh.front : mesh.back, index);
}

// Hands out the entries with their signs, so a caller passing a corner on to point_at has to take
// its absolute value first.
VALUE polygonAt(VALUE self, VALUE index) {
  const PolygonMeshData& mesh = meshOf(self);
  const long i = NUM2LONG(index);
  if (i < 1 || size_t(i) > mesh.polygons.size() / 3) return Qnil;
  const long* p = &mesh.polygons[3 * size_t(i - 1)];
  return rb_ary_new_from_args(3, LONG2NUM(p[0]), LONG2NUM(p[1]), LONG2NUM(p[2]));
}

// new, new(points), new(points, polygons): the counts are room hints only.
VALUE meshInitialize(int argc, VALUE* argv, VALUE self) {
  if (argc > 2) rb_raise(rb_eArgError, "expected at most 2 counts");
  // The results are dropped; the conversion is there to raise on an argument that is not a number.
  for (int i = 0; i < argc; ++i) NUM2LONG(argv[i]);
  meshOf(self);
  return self;
}

// The three coordinates of a Geom::Point3d or an Array of three numbers.
void coordinatesOf(VALUE point, double out[3]) {
  if (rb_typeddata_is_kind_of(point, &kTripleType)) {
    for (int i = 0; i < 3; ++i) out[i] = tripleOf(point).v[i];
    return;
  }
  if (!RB_TYPE_P(point, T_ARRAY) || RARRAY_LEN(point) != 3) {
    rb_raise(rb_eArgError, "expected a Geom::Point3d or an Array of 3 numbers");
  }
  for (int i = 0; i < 3; ++i) out[i] = NUM2DBL(rb_ary_entry(point, i));
}

// The 1-based index of the point: an equal point already in the mesh is not added again.
VALUE addPoint(VALUE self, VALUE point) {
  PolygonMeshData& mesh = meshOf(self);
  double v[3];
  coordinatesOf(point, v);
  // A linear search with exact comparison: adding a point takes time in proportion to the points
  // already there, and points that differ by rounding stay separate.
  for (size_t i = 0; i < mesh.points.size() / 3; ++i) {
    const double* p = &mesh.points[3 * i];
    if (p[0] == v[0] && p[1] == v[1] && p[2] == v[2]) return SIZET2NUM(i + 1);
  }
  mesh.points.insert(mesh.points.end(), v, v + 3);
  // Normals and both texture coordinate lists grow with the points, so one index fits the four
  // lists; a point added from Ruby has zeros there.
  for (std::vector<double>* list : {&mesh.normals, &mesh.front, &mesh.back}) {
    list->insert(list->end(), 3, 0.0);
  }
  return SIZET2NUM(mesh.points.size() / 3);
}

// A triangle of three 1-based point indices; its 1-based polygon index.
VALUE addPolygon(int argc, VALUE* argv, VALUE self) {
  PolygonMeshData& mesh = meshOf(self);
  if (argc != 3) rb_raise(rb_eArgError, "the stand-in takes triangles: 3 point indices");
  long corners[3];
  for (int i = 0; i < 3; ++i) {
    // Each corner is checked before the insert below, so a refused triangle leaves the mesh
    // unchanged. Negative indices are refused too, so signed entries come only from data given to
    // newPolygonMesh.
    corners[i] = NUM2LONG(argv[i]);
    if (corners[i] < 1 || size_t(corners[i]) > mesh.points.size() / 3) {
      rb_raise(rb_eArgError, "point index %ld outside the mesh", corners[i]);
    }
  }
  mesh.polygons.insert(mesh.polygons.end(), corners, corners + 3);
  return SIZET2NUM(mesh.polygons.size() / 3);
}

}  // namespace

bool isPolygonMesh(VALUE value) { return rb_typeddata_is_kind_of(value, &kMeshType); }

void defineGeomPolygonMesh(VALUE geom) {
  g_point = rb_define_class_under(geom, "Point3d", rb_cObject);
  rb_gc_register_address(&g_point);
  defineTriple(g_point);
  g_vector = rb_define_class_under(geom, "Vector3d", rb_cObject);
  rb_gc_register_address(&g_vector);
  defineTriple(g_vector);
  g_mesh = rb_define_class_under(geom, "PolygonMesh", rb_cObject);
  rb_gc_register_address(&g_mesh);
  rb_define_alloc_func(g_mesh, allocateMesh);
  rb_define_method(g_mesh, "initialize", RUBY_METHOD_FUNC(meshInitialize), -1);
  rb_define_method(g_mesh, "add_point", RUBY_METHOD_FUNC(addPoint), 1);
  rb_define_method(g_mesh, "add_polygon", RUBY_METHOD_FUNC(addPolygon), -1);
  rb_define_method(g_mesh, "count_points", RUBY_METHOD_FUNC(countPoints), 0);
  rb_define_method(g_mesh, "count_polygons", RUBY_METHOD_FUNC(countPolygons), 0);
  rb_define_method(g_mesh, "point_at", RUBY_METHOD_FUNC(pointAt), 1);
  rb_define_method(g_mesh, "normal_at", RUBY_METHOD_FUNC(normalAt), 1);
  rb_define_method(g_mesh, "uv_at", RUBY_METHOD_FUNC(uvAt), 2);
  rb_define_method(g_mesh, "polygon_at", RUBY_METHOD_FUNC(polygonAt), 1);
}

VALUE newPolygonMesh(PolygonMeshData data) {
  VALUE mesh = rb_class_new_instance(0, nullptr, g_mesh);
  // Moves the lists in over the empty data of the new object. Indices and list lengths are not
  // checked here, so the caller must supply them consistent.
  meshOf(mesh) = std::move(data);
  return mesh;
}

}  // namespace sketchup
