/*
 * Exposes the numbering of single and double-sided materials to Ruby. The record stores ids, and
 * the listing methods resolve them through materialForId, which runs script code. They therefore
 * copy what they need out of the record before the first lookup, and keep the table object alive
 * until the last one, because its marked keys are what protects the copied ids from the collector.
 */
#include "pim/MaterialTable.h"

#include "pim/MaterialForId.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyForms.h"

namespace pim {

namespace {

// The keys are Ruby values that only this record holds (a String id, say): marked, and so pinned.
// Only the held keys are read (TableRecords.h): a worker may be filling the maps meanwhile.
void markRecord(void* data) {
  for (VALUE key : static_cast<const MaterialTableRecord*>(data)->heldKeys) rb_gc_mark(key);
}

void freeRecord(void* data) { delete static_cast<MaterialTableRecord*>(data); }

// An estimate with a flat 64 bytes per map entry: 3 singles and 2 pairs add 320 bytes.
size_t recordSize(const void* data) {
  const MaterialTableRecord* record = static_cast<const MaterialTableRecord*>(data);
  return sizeof(MaterialTableRecord) + (record->single.size() + record->doubleSided.size()) * 64;
}

const rb_data_type_t kMaterialTableType = {"Tarn::MaterialTable",
                                           {markRecord, freeRecord, recordSize, nullptr, {nullptr}},
                                           nullptr,
                                           nullptr,
                                           RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;

VALUE allocate(VALUE klass) {
  return TypedData_Wrap_Struct(klass, &kMaterialTableType, new MaterialTableRecord);
}

// Calling initialize again on a live object empties it, so indexes handed out earlier lose their
// meaning.
VALUE initialize(VALUE self) {
  return rubyEntry([&] {
    materialTableRecord(self).clear();
    return self;
  });
}

VALUE fetch(VALUE self, VALUE front, VALUE back) {
  return rubyEntry([&] { return INT2NUM(materialTableRecord(self).fetch(front, back)); });
}

VALUE pairOf(VALUE front, VALUE back) {
  VALUE frontMaterial = materialForId(front);
  VALUE backMaterial = materialForId(back);
  return rb_assoc_new(frontMaterial, backMaterial);
}

VALUE materials(VALUE self) {
  return rubyEntry([&] { return materialTableMaterials(self); });
}

VALUE singleMaterials(VALUE self) {
  return rubyEntry([&] {
    // The record is read again after each Ruby call: the scripts' look-up may change the table.
    std::vector<std::pair<VALUE, int32_t>> entries;
    // The loop below walks this copy, since a script that adds an entry during a lookup could
    // invalidate an iterator into the map.
    for (const auto& entry : materialTableRecord(self).single) entries.push_back(entry);
    VALUE hash = rb_hash_new();
    for (const auto& [id, index] : entries) {
      VALUE material = materialForId(id);
      // Ids that resolve to the same material share one key, and the index written last stays.
      rb_hash_aset(hash, material, INT2NUM(index));
    }
    // The copied ids sit in heap memory that the collector does not scan; without the guard the
    // compiler could drop self early and the ids could be freed.
    RB_GC_GUARD(self);
    return hash;
  });
}

VALUE doubleMaterials(VALUE self) {
  return rubyEntry([&] {
    std::vector<std::pair<std::pair<VALUE, VALUE>, int32_t>> entries;
    for (const auto& entry : materialTableRecord(self).doubleSided) entries.push_back(entry);
    VALUE hash = rb_hash_new();
    for (const auto& [ids, index] : entries) {
      VALUE pair = pairOf(ids.first, ids.second);
      // The key is a fresh Array, which Ruby hashes by its contents, so an equal [front, back]
      // finds the entry.
      rb_hash_aset(hash, pair, INT2NUM(index));
    }
    RB_GC_GUARD(self);
    return hash;
  });
}

}  // namespace

void defineMaterialTableClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "MaterialTable", rb_cObject);
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 0);
  rb_define_method(g_class, "fetch", RUBY_METHOD_FUNC(fetch), 2);
  rb_define_method(g_class, "materials", RUBY_METHOD_FUNC(materials), 0);
  rb_define_method(g_class, "single_materials", RUBY_METHOD_FUNC(singleMaterials), 0);
  rb_define_method(g_class, "double_materials", RUBY_METHOD_FUNC(doubleMaterials), 0);
}

VALUE materialTableClass() { return g_class; }

MaterialTableRecord& materialTableRecord(VALUE table) {
  if (!rb_typeddata_is_kind_of(table, &kMaterialTableType) || DATA_PTR(table) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<MaterialTableRecord*>(DATA_PTR(table));
}

// Inverts the two id-to-index maps into an array ordered by index. With count 3, singles 7 => 0
// and 9 => 2 and the pair (7, 8) => 1, the result is [m7, [m7, m8], m9], where m7 is the material
// of id 7.
VALUE materialTableMaterials(VALUE table) {
  std::vector<std::pair<VALUE, VALUE>> slots;  // (front, back) by index; single: back unused
  // A separate flag is needed because a pair may have nil as its back, which would look like a
  // single.
  std::vector<bool> isPair;
  const MaterialTableRecord& record = materialTableRecord(table);
  slots.assign(size_t(record.count), {Qnil, Qnil});
  isPair.assign(size_t(record.count), false);
  // The slots are written unchecked, so each index in the record must be below count. An index
  // that no map holds stays nil, and materialForId returns nil unchanged.
  for (const auto& [id, index] : record.single) slots[size_t(index)] = {id, Qnil};
  for (const auto& [ids, index] : record.doubleSided) {
    slots[size_t(index)] = ids;
    isPair[size_t(index)] = true;
  }
  VALUE out = forms::newArrayWithCapacity(long(slots.size()));
  for (size_t i = 0; i < slots.size(); ++i) {
    VALUE entry =
        isPair[i] ? pairOf(slots[i].first, slots[i].second) : materialForId(slots[i].first);
    rb_ary_push(out, entry);
  }
  RB_GC_GUARD(table);
  return out;
}

}  // namespace pim
