// The native records behind the module's geometry tables and templates (Tarn::IntTable,
// Tarn::VectorTable, Tarn::TarnImage, Tarn::MaterialTable, Tarn::BaseMeshTemplate).
//
// The records hold no Ruby object of their own making and call no Ruby function: the traversal
// fills them on worker threads. Material ids and the template id are Ruby values kept as their bits
// (an Integer id of a material is the immediate Fixnum; nil is Qnil); the Ruby classes mark them.
// A record is used by one thread at a time.
#pragma once

// The value type and the constants only (the encoding headers clash with <regex.h>).
#include <ruby/ruby.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace pim {

struct Vector3f {
  float x = 0, y = 0, z = 0;
};

inline bool operator==(const Vector3f& a, const Vector3f& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Tarn::IntTable: signed 32-bit integers.
struct IntTableRecord {
  std::vector<int32_t> entries;
};

// Tarn::VectorTable: vectors of three 32-bit floats.
struct VectorTableRecord {
  std::vector<Vector3f> entries;
};

// Tarn::TarnImage: a bitmap (nothing in the module fills one).
struct TarnImageRecord {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bitmap;
};

// Tarn::MaterialTable: material ids (Ruby values compared by identity) numbered 0, 1, 2, ... in
// the order they were first fetched, single-sided and double-sided keys sharing one count.
//
// Keys that are Ruby objects (not immediate values such as Integers and nil) are also listed in
// heldKeys, the only part the garbage collector's mark reads: a worker thread fetches immediate ids
// only, so it never touches what a collection on the Ruby thread reads at the same time.
struct MaterialTableRecord {
  std::map<VALUE, int32_t> single;
  std::map<std::pair<VALUE, VALUE>, int32_t> doubleSided;
  std::vector<VALUE> heldKeys;
  int32_t count = 0;
  bool inherit = false;

  // The index of the pair: the single-sided entry when both ids are the same value, else the
  // double-sided entry; a missing entry takes the next index. A new key with nil or false on a
  // side sets the inherit flag.
  int32_t fetch(VALUE front, VALUE back);
  // count 0, both maps empty, inherit flag cleared.
  void clear();
};

// The material id of a SketchUp entity id, as Ruby sees it (an Integer); no Ruby call.
inline VALUE materialIdValue(int32_t entityId) { return RB_INT2FIX(entityId); }

// Tarn::BaseMeshTemplate: the eight tables of one definition's faces, borrowed from the template's
// table objects, and the template's id (nil, an Integer, or the String "Model").
struct MeshTemplateRecord {
  VectorTableRecord* points = nullptr;
  IntTableRecord* faces = nullptr;
  VectorTableRecord* normals = nullptr;
  MaterialTableRecord* materialTable = nullptr;
  IntTableRecord* materialIds = nullptr;
  VectorTableRecord* frontUvs = nullptr;
  VectorTableRecord* backUvs = nullptr;
  IntTableRecord* edgeVisibility = nullptr;
  VALUE id = Qnil;
};

// Tables that own their records, for native code that fills templates without Ruby (tests and
// benchmarks of the traversal): record() points into the members.
struct OwnedMeshTables {
  VectorTableRecord points, normals, frontUvs, backUvs;
  IntTableRecord faces, materialIds, edgeVisibility;
  MaterialTableRecord materialTable;
  MeshTemplateRecord record() {
    MeshTemplateRecord r;
    r.points = &points;
    r.faces = &faces;
    r.normals = &normals;
    r.materialTable = &materialTable;
    r.materialIds = &materialIds;
    r.frontUvs = &frontUvs;
    r.backUvs = &backUvs;
    r.edgeVisibility = &edgeVisibility;
    return r;
  }
};

}  // namespace pim
