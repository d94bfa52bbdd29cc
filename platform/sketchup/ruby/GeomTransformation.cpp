/*
 * Wraps twelve native doubles as a Ruby object and does affine arithmetic on them. Objects start
 * as the identity, which initialize or translation then overwrites in part or whole; multiply and
 * inverse leave their operands alone and build a new object through newTransformation. Ruby sees a
 * column-major array of 16, while the native data is row-major, so initialize and toArray
 * transpose between the two. defineGeomTransformation must run before newTransformation, which
 * needs the class it stores.
 */
#include "GeomTransformation.h"

#include <cstring>

namespace sketchup {

namespace {

void freeData(void* data) { delete static_cast<TransformationData*>(data); }
size_t dataSize(const void*) { return sizeof(TransformationData); }

const rb_data_type_t kTransformationType = {"Geom::Transformation",
                                            {nullptr, freeData, dataSize, nullptr, {nullptr}},
                                            nullptr,
                                            nullptr,
                                            RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qnil;

TransformationData identity() {
  TransformationData d{};
  d.m[0] = d.m[4] = d.m[8] = 1.0;
  return d;
}

// Starting from the identity keeps an object usable even before initialize has run.
VALUE allocate(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kTransformationType, new TransformationData(identity()));
}

// The reference points into the memory the Ruby object owns, so it holds only while that object is
// alive. A value of another type raises TypeError.
TransformationData& mutableData(VALUE self) {
  return *static_cast<TransformationData*>(rb_check_typeddata(self, &kTransformationType));
}

// Three numbers of an Array (a point or vector given as [x, y, z]) or of an object answering x, y,
// z.
void readTriple(VALUE value, double out[3]) {
  if (RB_TYPE_P(value, T_ARRAY)) {
    if (RARRAY_LEN(value) != 3) rb_raise(rb_eArgError, "expected 3 numbers");
    for (int i = 0; i < 3; ++i) out[i] = NUM2DBL(RARRAY_AREF(value, i));
    return;
  }
  out[0] = NUM2DBL(rb_funcall(value, rb_intern("x"), 0));
  out[1] = NUM2DBL(rb_funcall(value, rb_intern("y"), 0));
  out[2] = NUM2DBL(rb_funcall(value, rb_intern("z"), 0));
}

// new: identity; new([x, y, z]) or new(point): a translation; new(array of 16): the column-major
// 4x4 matrix SketchUp's to_a gives; new(transformation): a copy.
VALUE initialize(int argc, VALUE* argv, VALUE self) {
  TransformationData& d = mutableData(self);
  // The reset lets the translation case below write m[9..11] alone, and clears earlier values if
  // initialize is called again.
  d = identity();
  if (argc == 0) return self;
  if (argc != 1)
    rb_raise(rb_eArgError, "wrong number of arguments (given %d, expected 0..1)", argc);
  VALUE arg = argv[0];
  // The order matters: an Array of 16 must be caught before readTriple, which raises for an Array
  // of any length but 3.
  if (rb_typeddata_is_kind_of(arg, &kTransformationType)) {
    d = mutableData(arg);
  } else if (RB_TYPE_P(arg, T_ARRAY) && RARRAY_LEN(arg) == 16) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = NUM2DBL(RARRAY_AREF(arg, i));
    // Transposes the linear part: row 0, column 1 is m[1] here and a[4] in the array.
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) d.m[row * 3 + column] = a[column * 4 + row];
    }
    d.m[9] = a[12];
    d.m[10] = a[13];
    d.m[11] = a[14];
  } else {
    readTriple(arg, d.m + 9);
  }
  return self;
}

// Instantiates klass rather than g_class, so a subclass gets its own kind; the linear part stays
// the identity.
VALUE translation(VALUE klass, VALUE vector) {
  VALUE t = rb_class_new_instance(0, nullptr, klass);
  readTriple(vector, mutableData(t).m + 9);
  return t;
}

// The fourth row is 0, 0, 0, 1: a[3], a[7] and a[11] keep their initial zeros. A translation by
// (1, 2, 3) has those numbers at a[12] to a[14].
VALUE toArray(VALUE self) {
  const TransformationData& d = mutableData(self);
  double a[16] = {};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) a[column * 4 + row] = d.m[row * 3 + column];
  }
  a[12] = d.m[9];
  a[13] = d.m[10];
  a[14] = d.m[11];
  a[15] = 1.0;
  VALUE out = rb_ary_new_capa(16);
  for (double v : a) rb_ary_push(out, DBL2NUM(v));
  return out;
}

// self * other: apply other first, then self.
VALUE multiply(VALUE self, VALUE other) {
  const TransformationData& a = mutableData(self);
  const TransformationData& b = mutableData(other);
  TransformationData r{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a.m[row * 3 + k] * b.m[k * 3 + column];
      r.m[row * 3 + column] = sum;
    }
    // The translation of other passes through the linear part of self before that of self is
    // added. Scaling by 2 times a move of (1, 0, 0) gives 0 + 2 * 1 = 2 in x; the reverse product
    // gives 1.
    double t = a.m[9 + row];
    for (int k = 0; k < 3; ++k) t += a.m[row * 3 + k] * b.m[9 + k];
    r.m[9 + row] = t;
  }
  return newTransformation(r);
}

// The inverse: M^-1 and -M^-1 t; ArgumentError for a singular linear part.
VALUE inverse(VALUE self) {
  const double* m = mutableData(self).m;
  TransformationData r{};
  // Cofactors of the first row serve twice: they give the determinant, and divided by it they
  // become the first column of the inverse.
  const double c00 = m[4] * m[8] - m[5] * m[7];
  const double c01 = m[5] * m[6] - m[3] * m[8];
  const double c02 = m[3] * m[7] - m[4] * m[6];
  const double det = m[0] * c00 + m[1] * c01 + m[2] * c02;
  if (det == 0) rb_raise(rb_eArgError, "the transformation cannot be inverted");
  r.m[0] = c00 / det;
  r.m[1] = (m[2] * m[7] - m[1] * m[8]) / det;
  r.m[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  r.m[3] = c01 / det;
  r.m[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  r.m[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  r.m[6] = c02 / det;
  r.m[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  r.m[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  // Needs the finished linear part in r. Scaling by 2 with translation (4, 0, 0) has det 8, so
  // r.m[0] = 4 / 8 = 0.5 and the new x translation is -0.5 * 4 = -2.
  for (int row = 0; row < 3; ++row) {
    double t = 0;
    for (int k = 0; k < 3; ++k) t -= r.m[row * 3 + k] * m[9 + k];
    r.m[9 + row] = t;
  }
  return newTransformation(r);
}

// Compares the bytes of the twelve doubles, without tolerance, so a product that is off by
// rounding is not an identity.
VALUE isIdentity(VALUE self) {
  const TransformationData& d = mutableData(self);
  const TransformationData unit = identity();
  return std::memcmp(&d, &unit, sizeof d) == 0 ? Qtrue : Qfalse;
}

// The point (0, 0, 0) maps to the translation; it is answered as a plain Array, not a
// Geom::Point3d.
VALUE origin(VALUE self) {
  const TransformationData& d = mutableData(self);
  return rb_ary_new_from_args(3, DBL2NUM(d.m[9]), DBL2NUM(d.m[10]), DBL2NUM(d.m[11]));
}

}  // namespace

void defineGeomTransformation(VALUE geom) {
  g_class = rb_define_class_under(geom, "Transformation", rb_cObject);
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), -1);
  rb_define_singleton_method(g_class, "translation", RUBY_METHOD_FUNC(translation), 1);
  rb_define_method(g_class, "to_a", RUBY_METHOD_FUNC(toArray), 0);
  rb_define_method(g_class, "*", RUBY_METHOD_FUNC(multiply), 1);
  rb_define_method(g_class, "identity?", RUBY_METHOD_FUNC(isIdentity), 0);
  rb_define_method(g_class, "inverse", RUBY_METHOD_FUNC(inverse), 0);
  rb_define_method(g_class, "origin", RUBY_METHOD_FUNC(origin), 0);
}

VALUE newTransformation(const TransformationData& data) {
  VALUE t = rb_class_new_instance(0, nullptr, g_class);
  mutableData(t) = data;
  return t;
}

const TransformationData& transformationData(VALUE transformation) {
  return mutableData(transformation);
}

}  // namespace sketchup
