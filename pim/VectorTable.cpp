/*
 * Gives Ruby a class whose instances each own a heap-allocated VectorTableRecord. allocate
 * attaches an empty record, and every method goes through vectorTableRecord, which checks the
 * object before handing out its entries. defineVectorTableClass has to run first, because
 * duplicateVectorTable creates its copy from g_class.
 */
#include "pim/VectorTable.h"

#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyIntegers.h"

#include <string>

namespace pim {

namespace {

void freeRecord(void* data) { delete static_cast<VectorTableRecord*>(data); }

// Counts reserved room as well as stored entries, so the reported size grows after setCount
// although no vector was added.
size_t recordSize(const void* data) {
  return sizeof(VectorTableRecord) +
         static_cast<const VectorTableRecord*>(data)->entries.capacity() * sizeof(Vector3f);
}

const rb_data_type_t kVectorTableType = {"Tarn::VectorTable",
                                         {nullptr, freeRecord, recordSize, nullptr, {nullptr}},
                                         nullptr,
                                         nullptr,
                                         RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;  // registered with the collector by defineVectorTableClass

VALUE allocate(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kVectorTableType, new VectorTableRecord);
}

VALUE initialize(VALUE self) {
  return rubyEntry([&] {
    // Called for its check alone: it raises when the object has no record.
    vectorTableRecord(self);
    return self;
  });
}

Vector3f vectorOf(VALUE x, VALUE y, VALUE z) {
  // Braces evaluate from left to right, so an error in x is raised before y or z is looked at.
  return {rubyFloat32(x), rubyFloat32(y), rubyFloat32(z)};
}

VALUE setVector(VALUE self, VALUE index, VALUE x, VALUE y, VALUE z) {
  return rubyEntry([&] {
    VectorTableRecord& record = vectorTableRecord(self);
    const int64_t at = rubyInteger(index);
    // All three numbers are converted before the range check and the write, so a failed conversion
    // never leaves an entry half changed.
    const Vector3f vector = vectorOf(x, y, z);
    // The sign is tested first because the cast would turn -1 into a huge number. A table of 3
    // entries accepts 0 to 2; negative indexes do not count from the end.
    if (at < 0 || uint64_t(at) >= record.entries.size()) {
      raiseRuby(rb_eIndexError, "index " + std::to_string(at) + " outside the table of " +
                                    std::to_string(record.entries.size()) + " entries");
    }
    record.entries[size_t(at)] = vector;
    return Qnil;
  });
}

VALUE appendVector(VALUE self, VALUE x, VALUE y, VALUE z) {
  return rubyEntry([&] {
    VectorTableRecord& record = vectorTableRecord(self);
    record.entries.push_back(vectorOf(x, y, z));
    return Qnil;
  });
}

VALUE setCount(VALUE self, VALUE count) {
  return rubyEntry([&] {
    VectorTableRecord& record = vectorTableRecord(self);
    const int32_t n = rubyInteger32(count);
    // Reserving adds no entries: after setCount(8) on a new table, empty? is still true and
    // setVector at 0 raises IndexError. Zero and negative counts are ignored.
    if (n > 0) record.entries.reserve(size_t(n));
    return Qnil;
  });
}

VALUE isEmpty(VALUE self) {
  return rubyEntry([&] { return toRubyBool(vectorTableRecord(self).entries.empty()); });
}

VALUE duplicate(VALUE self) {
  return rubyEntry([&] { return duplicateVectorTable(self); });
}

}  // namespace

void defineVectorTableClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "VectorTable", rb_cObject);
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 0);
  rb_define_method(g_class, "setVector", RUBY_METHOD_FUNC(setVector), 4);
  rb_define_method(g_class, "appendVector", RUBY_METHOD_FUNC(appendVector), 3);
  rb_define_method(g_class, "setCount", RUBY_METHOD_FUNC(setCount), 1);
  rb_define_method(g_class, "empty?", RUBY_METHOD_FUNC(isEmpty), 0);
  rb_define_method(g_class, "dup", RUBY_METHOD_FUNC(duplicate), 0);
}

VALUE vectorTableClass() { return g_class; }

VectorTableRecord& vectorTableRecord(VALUE table) {
  if (!rb_typeddata_is_kind_of(table, &kVectorTableType) || DATA_PTR(table) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<VectorTableRecord*>(DATA_PTR(table));
}

VALUE duplicateVectorTable(VALUE table) {
  const VectorTableRecord& source = vectorTableRecord(table);
  // Creating the object runs Ruby code that may raise, hence protect.
  VALUE copy = protect([] { return rb_class_new_instance(0, nullptr, g_class); });
  // Assigning the vector copies its entries, so later changes to one table do not show in the
  // other.
  vectorTableRecord(copy).entries = source.entries;
  return copy;
}

}  // namespace pim
