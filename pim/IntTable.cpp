/*
 * Wraps a vector of 32-bit integers in a Ruby typed-data object. The record is created together
 * with the object, and each Ruby method runs inside rubyEntry and reaches the record through
 * intTableRecord, which rejects foreign objects. The integers refer to no Ruby values, so the type
 * needs no mark function.
 */
#include "pim/IntTable.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyIntegers.h"

#include <string>

namespace pim {

namespace {

void freeRecord(void* data) { delete static_cast<IntTableRecord*>(data); }

// Counts capacity rather than size, so room reserved by setCount shows up: a capacity of 10 adds
// 40 bytes.
size_t recordSize(const void* data) {
  return sizeof(IntTableRecord) +
         static_cast<const IntTableRecord*>(data)->entries.capacity() * sizeof(int32_t);
}

const rb_data_type_t kIntTableType = {"Tarn::IntTable",
                                      {nullptr, freeRecord, recordSize, nullptr, {nullptr}},
                                      nullptr,
                                      nullptr,
                                      RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;  // registered with the collector by defineIntTableClass

// The record is made here and not in initialize, so a subclass that never calls super still has
// one.
VALUE allocate(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kIntTableType, new IntTableRecord);
}

VALUE initialize(VALUE self) {
  return rubyEntry([&] {
    intTableRecord(self);
    return self;
  });
}

VALUE setInt(VALUE self, VALUE index, VALUE value) {
  return rubyEntry([&] {
    IntTableRecord& record = intTableRecord(self);
    const int64_t at = rubyInteger(index);
    const int32_t number = rubyInteger32(value);
    // With 3 entries, 0 to 2 pass while 3 and -1 raise: negative indexes do not count from the
    // end, and the table does not grow here. Both arguments are converted first, so a failed
    // conversion changes nothing.
    if (at < 0 || uint64_t(at) >= record.entries.size()) {
      raiseRuby(rb_eIndexError, "index " + std::to_string(at) + " outside the table of " +
                                    std::to_string(record.entries.size()) + " entries");
    }
    record.entries[size_t(at)] = number;
    return Qnil;
  });
}

VALUE appendInt(VALUE self, VALUE value) {
  return rubyEntry([&] {
    IntTableRecord& record = intTableRecord(self);
    record.entries.push_back(rubyInteger32(value));
    return Qnil;
  });
}

VALUE setCount(VALUE self, VALUE count) {
  return rubyEntry([&] {
    IntTableRecord& record = intTableRecord(self);
    const int32_t n = rubyInteger32(count);
    // After setCount(10) on an empty table the size is still 0, and setInt(0, 5) still raises.
    // Zero and negative counts are skipped because size_t(-1) would request an impossible amount.
    if (n > 0) record.entries.reserve(size_t(n));
    return Qnil;
  });
}

VALUE size(VALUE self) {
  return rubyEntry([&] { return SIZET2NUM(intTableRecord(self).entries.size()); });
}

VALUE isEmpty(VALUE self) {
  return rubyEntry([&] { return toRubyBool(intTableRecord(self).entries.empty()); });
}

}  // namespace

void defineIntTableClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "IntTable", rb_cObject);
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 0);
  rb_define_method(g_class, "setInt", RUBY_METHOD_FUNC(setInt), 2);
  rb_define_method(g_class, "appendInt", RUBY_METHOD_FUNC(appendInt), 1);
  rb_define_method(g_class, "setCount", RUBY_METHOD_FUNC(setCount), 1);
  rb_define_method(g_class, "size", RUBY_METHOD_FUNC(size), 0);
  rb_define_method(g_class, "empty?", RUBY_METHOD_FUNC(isEmpty), 0);
}

VALUE intTableClass() { return g_class; }

IntTableRecord& intTableRecord(VALUE table) {
  // The type test must come before DATA_PTR, which would misread an object that is not typed data.
  if (!rb_typeddata_is_kind_of(table, &kIntTableType) || DATA_PTR(table) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<IntTableRecord*>(DATA_PTR(table));
}

}  // namespace pim
