/*
 * Defines the Ruby class BaseMeshTemplate, which owns eight tables and gives native code direct
 * access to their records. Allocation creates the tables and stores pointers to their records in
 * one MeshTemplateRecord; the Ruby readers return the table objects, while other methods and
 * native callers go through that record. The pointers hold because the template marks its tables
 * for as long as it lives. The two UV methods work on the tables passed to them and use the
 * template only to check self.
 */
#include "pim/BaseMeshTemplate.h"

#include "pim/IntTable.h"
#include "pim/MaterialTable.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyIntegers.h"
#include "pim/VectorTable.h"

#include <cmath>

namespace pim {

namespace {

// The values index the tables, their names and the class list in allocate, so all of these must
// keep the same order.
enum Table { kPoints, kFaces, kNormals, kMaterialTable, kMaterialIds, kFrontUvs, kBackUvs, kEdges };
constexpr int kTableCount = 8;

const char* const kTableNames[kTableCount] = {"points",         "faces",          "normals",
                                              "material_table", "material_ids",   "front_uvs",
                                              "back_uvs",       "edge_visibility"};

// heldId: the id as the Ruby thread set it, for the collector; a worker sets record.id (an
// Integer) while a collection on the Ruby thread may mark the template.
struct TemplateData {
  // Nil until allocate fills them, so a collection in the middle of allocation finds only valid
  // values to mark.
  VALUE tables[kTableCount] = {Qnil, Qnil, Qnil, Qnil, Qnil, Qnil, Qnil, Qnil};
  MeshTemplateRecord record;
  VALUE heldId = Qnil;
};

// Keeps the eight tables alive, and with them the records that the native pointers refer to. The
// id is marked through heldId and not through record.id, which another thread may be writing.
void markData(void* data) {
  const TemplateData* t = static_cast<const TemplateData*>(data);
  for (VALUE table : t->tables) rb_gc_mark(table);
  rb_gc_mark(t->heldId);
}

// Frees the record only: the tables are Ruby objects of their own.
void freeData(void* data) { delete static_cast<TemplateData*>(data); }

size_t dataSize(const void*) { return sizeof(TemplateData); }

// Freeing immediately means freeData runs during the collector's sweep, where Ruby calls are not
// allowed; it only deletes native memory.
const rb_data_type_t kTemplateType = {"Tarn::BaseMeshTemplate",
                                      {markData, freeData, dataSize, nullptr, {nullptr}},
                                      nullptr,
                                      nullptr,
                                      RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;

// Every access to the native data passes through here, so an object of another type or without
// data raises ArgumentError instead of being read as a template.
TemplateData& dataOf(VALUE self) {
  if (!rb_typeddata_is_kind_of(self, &kTemplateType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<TemplateData*>(DATA_PTR(self));
}

VALUE newTable(VALUE klass) { return rb_class_new_instance(0, nullptr, klass); }

// Makes the eight tables; the template is complete before initialize runs.
VALUE allocate(VALUE klass) {
  return rubyEntry([&] {
    auto* data = new TemplateData;
    // Wrapped before the first table is made: creating a table can start a collection, and the
    // tables already stored are then marked through self.
    VALUE self = TypedData_Wrap_Struct(klass, &kTemplateType, data);
    const VALUE classes[kTableCount] = {vectorTableClass(),   intTableClass(), vectorTableClass(),
                                        materialTableClass(), intTableClass(), vectorTableClass(),
                                        vectorTableClass(),   intTableClass()};
    for (int i = 0; i < kTableCount; ++i) {
      const VALUE tableClass = classes[i];
      data->tables[i] = protect([&] { return newTable(tableClass); });
    }
    MeshTemplateRecord& r = data->record;
    // Taken only once all the tables exist. Nothing in this file replaces a table afterwards, so
    // the pointers stay matched to the Ruby objects.
    r.points = &vectorTableRecord(data->tables[kPoints]);
    r.faces = &intTableRecord(data->tables[kFaces]);
    r.normals = &vectorTableRecord(data->tables[kNormals]);
    r.materialTable = &materialTableRecord(data->tables[kMaterialTable]);
    r.materialIds = &intTableRecord(data->tables[kMaterialIds]);
    r.frontUvs = &vectorTableRecord(data->tables[kFrontUvs]);
    r.backUvs = &vectorTableRecord(data->tables[kBackUvs]);
    r.edgeVisibility = &intTableRecord(data->tables[kEdges]);
    return self;
  });
}

// Accepts any number of arguments and ignores them, since allocate has already done the work; only
// self is checked.
VALUE initialize(int, VALUE*, VALUE self) {
  return rubyEntry([&] {
    dataOf(self);
    return self;
  });
}

// The table is a template parameter because a Ruby method without arguments receives nothing but
// self; each table gets a function of its own.
template <int table>
VALUE tableReader(VALUE self) {
  return rubyEntry([&] { return dataOf(self).tables[table]; });
}

VALUE isInherit(VALUE self) {
  return rubyEntry([&] { return toRubyBool(dataOf(self).record.materialTable->inherit); });
}

// Only the points count: a template with faces or materials but no points is still empty.
VALUE isEmpty(VALUE self) {
  return rubyEntry([&] { return toRubyBool(dataOf(self).record.points->entries.empty()); });
}

VALUE materials(VALUE self) {
  return rubyEntry([&] { return materialTableMaterials(dataOf(self).tables[kMaterialTable]); });
}

// Copies of both tables, of equal length (StandardError with the message otherwise).
void copyPair(VALUE front, VALUE back, const char* lengthMessage, VALUE& frontCopy,
              VALUE& backCopy) {
  // Duplicating first leaves the caller's tables unchanged, whatever is written to the copies
  // later.
  frontCopy = duplicateVectorTable(front);
  backCopy = duplicateVectorTable(back);
  if (vectorTableRecord(frontCopy).entries.size() != vectorTableRecord(backCopy).entries.size()) {
    raiseRuby(rb_eStandardError, lengthMessage);
  }
}

// Scales the UVs that are marked as inherited by a w of 0 and returns a [front, back] pair;
// entries with any other w keep their own coordinates.
VALUE parseUvsWithInheritance(VALUE self, VALUE front, VALUE back, VALUE uScale, VALUE vScale) {
  return rubyEntry([&] {
    dataOf(self);
    const float u = rubyFloat32(uScale);
    const float v = rubyFloat32(vScale);
    // With both scales within 0.001 of 1, for example 1.0005 and 1.0, the pair holds the very
    // tables passed in, not copies, and their lengths are not compared.
    if (std::fabs(u - 1.0f) < 0.001f && std::fabs(v - 1.0f) < 0.001f) {
      return rb_assoc_new(front, back);
    }
    VALUE frontCopy = Qnil, backCopy = Qnil;
    copyPair(front, back,
             "parse_uvs_with_inheritance expects equal length front and back uv VectorTables",
             frontCopy, backCopy);
    for (VALUE copy : {frontCopy, backCopy}) {
      for (Vector3f& entry : vectorTableRecord(copy).entries) {
        // With scales 2 and 4, the entry (0.5, 0.25, 0) becomes (1, 1, 0), while (0.5, 0.25, 1)
        // stays. A w that is not a number also compares unequal to 0 and is skipped.
        if (entry.z != 0.0f) continue;
        entry.x *= u;
        entry.y *= v;
      }
    }
    return rb_assoc_new(frontCopy, backCopy);
  });
}

// Fills in a side without UVs of its own from the other side, entry by entry, and returns the two
// copies.
VALUE parseUvsWithoutInheritance(VALUE self, VALUE front, VALUE back) {
  return rubyEntry([&] {
    dataOf(self);
    VALUE frontCopy = Qnil, backCopy = Qnil;
    copyPair(front, back,
             "parse_uvs_without_inheritance expects equal length front and back uv VectorTables",
             frontCopy, backCopy);
    std::vector<Vector3f>& f = vectorTableRecord(frontCopy).entries;
    std::vector<Vector3f>& b = vectorTableRecord(backCopy).entries;
    for (size_t i = 0; i < f.size(); ++i) {
      // A w that is not a number is not 0.0.
      const bool frontOwn = !(f[i].z == 0.0f);
      const bool backOwn = !(b[i].z == 0.0f);
      // Example: front (0.5, 0.5, 1) and back (0, 0, 0) leave both as (0.5, 0.5, 1), w included.
      // When both sides or neither have their own UVs, the entries stay as they are.
      if (frontOwn && !backOwn) {
        b[i] = f[i];
      } else if (!frontOwn && backOwn) {
        f[i] = b[i];
      }
    }
    return rb_assoc_new(frontCopy, backCopy);
  });
}

}  // namespace

void defineBaseMeshTemplateClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "BaseMeshTemplate", rb_cObject);
  // g_class is a native variable that the collector does not scan, so its address is registered to
  // keep the class referenced.
  rb_gc_register_address(&g_class);
  rb_define_alloc_func(g_class, allocate);
  // The counts given with the methods must match the C++ signatures: -1 passes an argument count
  // and array, 0 passes self alone, and 4 or 2 that many values after self.
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), -1);
  rb_define_method(g_class, kTableNames[kPoints], RUBY_METHOD_FUNC(tableReader<kPoints>), 0);
  rb_define_method(g_class, kTableNames[kFaces], RUBY_METHOD_FUNC(tableReader<kFaces>), 0);
  rb_define_method(g_class, kTableNames[kNormals], RUBY_METHOD_FUNC(tableReader<kNormals>), 0);
  rb_define_method(g_class, kTableNames[kMaterialTable],
                   RUBY_METHOD_FUNC(tableReader<kMaterialTable>), 0);
  rb_define_method(g_class, kTableNames[kMaterialIds], RUBY_METHOD_FUNC(tableReader<kMaterialIds>),
                   0);
  rb_define_method(g_class, kTableNames[kFrontUvs], RUBY_METHOD_FUNC(tableReader<kFrontUvs>), 0);
  rb_define_method(g_class, kTableNames[kBackUvs], RUBY_METHOD_FUNC(tableReader<kBackUvs>), 0);
  rb_define_method(g_class, kTableNames[kEdges], RUBY_METHOD_FUNC(tableReader<kEdges>), 0);
  rb_define_method(g_class, "inherit?", RUBY_METHOD_FUNC(isInherit), 0);
  rb_define_method(g_class, "empty?", RUBY_METHOD_FUNC(isEmpty), 0);
  rb_define_method(g_class, "materials", RUBY_METHOD_FUNC(materials), 0);
  rb_define_method(g_class, "parse_uvs_with_inheritance", RUBY_METHOD_FUNC(parseUvsWithInheritance),
                   4);
  rb_define_method(g_class, "parse_uvs_without_inheritance",
                   RUBY_METHOD_FUNC(parseUvsWithoutInheritance), 2);
}

VALUE baseMeshTemplateClass() { return g_class; }

// The reference points into the template's native data, so the caller has to keep the Ruby object
// alive while using it.
MeshTemplateRecord& meshTemplateRecord(VALUE meshTemplate) { return dataOf(meshTemplate).record; }

// Sets both copies of the id: record.id for native readers and heldId for the collector, which
// keeps the id object alive.
void setMeshTemplateId(VALUE meshTemplate, VALUE id) {
  TemplateData& data = dataOf(meshTemplate);
  data.record.id = id;
  data.heldId = id;
}

}  // namespace pim
