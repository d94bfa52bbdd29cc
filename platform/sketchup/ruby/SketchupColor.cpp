/*
 * Gives Ruby a color of four integer channels that is set by initialize and has only readers
 * afterwards. defineSketchupColor ties the allocator, the range-checked constructor and one reader
 * per channel to the class.
 */
#include "SketchupColor.h"

namespace sketchup {

namespace {

struct ColorData {
  int channels[4] = {0, 0, 0, 255};
};

void freeColor(void* data) { delete static_cast<ColorData*>(data); }
size_t colorSize(const void*) { return sizeof(ColorData); }

const rb_data_type_t kColorType = {"Sketchup::Color",
                                   {nullptr, freeColor, colorSize, nullptr, {nullptr}},
                                   nullptr,
                                   nullptr,
                                   RUBY_TYPED_FREE_IMMEDIATELY};

VALUE allocate(VALUE klass) { return TypedData_Wrap_Struct(klass, &kColorType, new ColorData); }

ColorData& colorOf(VALUE self) {
  return *static_cast<ColorData*>(rb_check_typeddata(self, &kColorType));
}

VALUE initialize(int argc, VALUE* argv, VALUE self) {
  if (argc != 3 && argc != 4) rb_raise(rb_eArgError, "expected red, green, blue[, alpha]");
  // With three arguments the loop ends before channels[3], so alpha keeps its default of 255, set
  // when the object was allocated.
  for (int i = 0; i < argc; ++i) {
    const int value = NUM2INT(argv[i]);
    // Out-of-range values raise instead of being clamped: 255 passes, 256 does not.
    if (value < 0 || value > 255) rb_raise(rb_eArgError, "a channel is a byte");
    colorOf(self).channels[i] = value;
  }
  return self;
}

// Ruby calls a reader with self alone, so the channel index is a template argument and each reader
// is a function of its own.
template <int channel>
VALUE channelOf(VALUE self) {
  return INT2NUM(colorOf(self).channels[channel]);
}

}  // namespace

void defineSketchupColor(VALUE su) {
  VALUE klass = rb_define_class_under(su, "Color", rb_cObject);
  rb_define_alloc_func(klass, allocate);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(initialize), -1);
  rb_define_method(klass, "red", RUBY_METHOD_FUNC(channelOf<0>), 0);
  rb_define_method(klass, "green", RUBY_METHOD_FUNC(channelOf<1>), 0);
  rb_define_method(klass, "blue", RUBY_METHOD_FUNC(channelOf<2>), 0);
  rb_define_method(klass, "alpha", RUBY_METHOD_FUNC(channelOf<3>), 0);
}

}  // namespace sketchup
