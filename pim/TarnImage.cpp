/*
 * Gives Ruby a class whose instances each own a heap-allocated TarnImageRecord. Ruby calls
 * allocate to attach a default-built record, the methods reach it through recordOf inside
 * rubyEntry, and the collector deletes it through freeRecord. defineTarnImageClass ties these
 * together and has to run before a script can create an instance.
 */
#include "pim/TarnImage.h"

#include "pim/RubyBoundary.h"
#include "pim/TableRecords.h"

namespace pim {

namespace {

void freeRecord(void* data) { delete static_cast<TarnImageRecord*>(data); }

// Reported to Ruby's memory statistics; capacity counts the buffer really held, which can exceed
// the bitmap's size.
size_t recordSize(const void* data) {
  return sizeof(TarnImageRecord) + static_cast<const TarnImageRecord*>(data)->bitmap.capacity();
}

// The mark slot is null, so the collector follows no Ruby value out of a record.
const rb_data_type_t kTarnImageType = {"Tarn::TarnImage",
                                       {nullptr, freeRecord, recordSize, nullptr, {nullptr}},
                                       nullptr,
                                       nullptr,
                                       RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;

VALUE allocate(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kTarnImageType, new TarnImageRecord);
}

TarnImageRecord& recordOf(VALUE self) {
  // The type is checked first because the pointer may be cast to a record only when the object is
  // of this type.
  if (!rb_typeddata_is_kind_of(self, &kTarnImageType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<TarnImageRecord*>(DATA_PTR(self));
}

VALUE initialize(VALUE self) {
  return rubyEntry([&] {
    recordOf(self);
    return self;
  });
}

VALUE width(VALUE self) {
  return rubyEntry([&] { return INT2NUM(recordOf(self).width); });
}

VALUE height(VALUE self) {
  return rubyEntry([&] { return INT2NUM(recordOf(self).height); });
}

VALUE bitmap(VALUE self) {
  return rubyEntry([&] {
    const TarnImageRecord& record = recordOf(self);
    // rb_str_new copies the bytes, so the String outlives the record and changing it leaves the
    // bitmap alone.
    return rb_str_new(reinterpret_cast<const char*>(record.bitmap.data()),
                      long(record.bitmap.size()));
  });
}

}  // namespace

void defineTarnImageClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "TarnImage", rb_cObject);
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 0);
  rb_define_method(g_class, "width", RUBY_METHOD_FUNC(width), 0);
  rb_define_method(g_class, "height", RUBY_METHOD_FUNC(height), 0);
  rb_define_method(g_class, "bitmap", RUBY_METHOD_FUNC(bitmap), 0);
}

}  // namespace pim
