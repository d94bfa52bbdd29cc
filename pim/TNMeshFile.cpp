/*
 * Gives Ruby an object around a private renderer that collects meshes, writes them to a proxy file
 * and reads such a file back. Each method body runs inside rubyEntry, checks the receiver,
 * converts its arguments and then looks for the renderer, so a bad receiver raises even where the
 * answer would be nil. The preview and the material reads need an earlier load, since they work on
 * a GeomMeshFile plugin. The preview goes into SketchUp entities through a Ruby mesh, while the
 * default materials are made in the active scene, not in the private renderer.
 */
#include "pim/TNMeshFile.h"

#include "pim/AddMeshToProxyRenderer.h"
#include "pim/ColorText.h"
#include "pim/CreateProxyFileFrom.h"
#include "pim/IntTable.h"
#include "pim/NewProxyRenderer.h"
#include "pim/ProxyMaterialIds.h"
#include "pim/RandomColor.h"
#include "pim/RawValueRecord.h"
#include "pim/ReadProxyPreviewMesh.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyText.h"
#include "pim/RubyTypeName.h"
#include "pim/SceneIterators.h"
#include "pim/SketchupClasses.h"
#include "pim/TarnCefHandles.h"
#include "pim/VectorTable.h"
#include "pim/VectorToArray.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/RendererQueries.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <map>
#include <string>
#include <vector>

namespace pim {

namespace {

constexpr const char* kStaticMeshClass = "GeomStaticMesh";
constexpr const char* kMeshFileClass = "GeomMeshFile";
constexpr const char* kNotEntities =
    "[TNMeshFile::addPreviewMeshToEntitiesObject] -- parameter 'entities' is not a "
    "Sketchup::Entities object";
constexpr const char* kNoBrdf = "[makeDefaultMultiMaterial] -- could not find brdf";
constexpr const char* kBadTransformation =
    "transformation must be nil or an Array of at least 15 numbers";
// Elements of a transformation that are read (0 to 14).
constexpr long kTransformationElements = 15;

// The native data: the private renderer, null when its creation failed.
struct ProxyRendererHolder {
  Tarn::TarnRenderer* renderer = nullptr;
};

void freeHolder(void* data) {
  auto* holder = static_cast<ProxyRendererHolder*>(data);
  // Receives whatever allocate stored, null included when the renderer could not be created.
  deleteProxyRenderer(holder->renderer);
  delete holder;
}

// Reports the holder alone; the renderer's own memory is not counted.
size_t holderSize(const void*) { return sizeof(ProxyRendererHolder); }

// There is no mark function because the holder refers to no Ruby object. With
// RUBY_TYPED_FREE_IMMEDIATELY the free function runs during the collector's sweep, so freeHolder
// must not create Ruby objects or call Ruby methods.
const rb_data_type_t kTNMeshFileType = {"Tarn::TNMeshFile",
                                        {nullptr, freeHolder, holderSize, nullptr, {nullptr}},
                                        nullptr,
                                        nullptr,
                                        RUBY_TYPED_FREE_IMMEDIATELY};

VALUE g_class = Qfalse;  // registered with the collector by defineTNMeshFileClass

VALUE allocate(VALUE klass) {
  auto* holder = new ProxyRendererHolder;
  VALUE object = TypedData_Wrap_Struct(klass, &kTNMeshFileType, holder);
  // Made after the wrapping, so the holder already belongs to the object. A null result still
  // gives a valid object, whose methods then answer their failure values.
  holder->renderer = newProxyRenderer();
  return object;
}

ProxyRendererHolder& holderOf(VALUE self) {
  // The type is tested first, since DATA_PTR may only be read from a data object.
  if (!rb_typeddata_is_kind_of(self, &kTNMeshFileType) || DATA_PTR(self) == nullptr) {
    raiseRuby(rb_eArgError, "invalid self");
  }
  return *static_cast<ProxyRendererHolder*>(DATA_PTR(self));
}

// The private renderer with its SDK handle, or null.
Tarn::TarnRenderer* rendererOf(VALUE self) {
  Tarn::TarnRenderer* renderer = holderOf(self).renderer;
  return renderer && renderer->handle() ? renderer : nullptr;
}

// The GeomMeshFile plugin last in the SDK's list (the empty handle when there is none).
Tarn::RenderPlugin lastMeshFile(Tarn::TarnRenderer& renderer) {
  const std::vector<int64_t> ids = Tarn::listPluginIds(&renderer, kMeshFileClass);
  // back() on an empty vector is undefined, so this case must leave first.
  if (ids.empty()) return Tarn::RenderPlugin();
  return Tarn::RenderPlugin(&renderer, ids.back());
}

bool isNumber(VALUE value) {
  // Only Float and Integer values pass; a numeric String, for example, is refused and not
  // converted.
  const int code = rubyTypeCode(value);
  return code == kRubyFloat || code == kRubyFixnum || code == kRubyBignum;
}

// The transformation argument: nil or false for none; else an Array of at least 15 numbers.
bool readTransformation(VALUE value, ProxyMeshTransform& out) {
  if (!isTruthy(value)) return false;
  // A longer Array is accepted: of 16 elements the last is ignored.
  if (rubyTypeCode(value) != kRubyArray || RARRAY_LEN(value) < kTransformationElements) {
    raiseRuby(rb_eArgError, kBadTransformation);
  }
  float numbers[kTransformationElements];
  for (long i = 0; i < kTransformationElements; ++i) {
    VALUE element = rb_ary_entry(value, i);
    if (!isNumber(element)) raiseRuby(rb_eArgError, kBadTransformation);
    // Numbers only: the conversion cannot raise.
    numbers[i] = float(NUM2DBL(element));
  }
  // Drops the fourth element of each source column. Column 1, row 2 is read from numbers[6] and
  // written to matrix[5]. The output is touched only now, after every element has passed its
  // check.
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row)
      out.matrix[size_t(3 * column + row)] = numbers[4 * column + row];
  }
  // The fourth column, elements 12 to 14, is the translation.
  for (int row = 0; row < 3; ++row) out.offset[size_t(row)] = numbers[12 + row];
  return true;
}

// The allocator has already set up the native data, so nothing is left to do.
VALUE initialize(VALUE) { return Qnil; }

VALUE save(VALUE self, VALUE path) {
  return rubyEntry([&] {
    // Called for its check alone: an invalid receiver raises before the path is converted.
    holderOf(self);
    const std::string destination = toPathString(path);
    Tarn::TarnRenderer* renderer = rendererOf(self);
    if (!renderer) return Qnil;
    const std::vector<int64_t> ids = Tarn::listPluginIds(renderer, kStaticMeshClass);
    // Without any mesh no file creation is attempted.
    if (ids.empty()) return Qfalse;
    std::vector<Tarn::RenderPlugin> plugins;
    plugins.reserve(ids.size());
    for (int64_t id : ids) plugins.push_back(Tarn::RenderPlugin::fromId(renderer, id));
    return toRubyBool(
        createProxyFileFrom(*renderer, plugins, nullptr, proxyCreateParams(destination)));
  });
}

VALUE addMesh(VALUE self, VALUE name, VALUE points, VALUE faces, VALUE normals, VALUE frontUvs,
              VALUE backUvs, VALUE materialIds, VALUE transformation) {
  return rubyEntry([&] {
    holderOf(self);
    // The tables are borrowed by reference from the Ruby objects. All conversions come before the
    // renderer test, so a wrong transformation raises even when there is no renderer.
    const IntTableRecord& faceTable = intTableRecord(faces);
    const IntTableRecord& materialTable = intTableRecord(materialIds);
    const VectorTableRecord& pointTable = vectorTableRecord(points);
    const VectorTableRecord& normalTable = vectorTableRecord(normals);
    const VectorTableRecord& frontTable = vectorTableRecord(frontUvs);
    const VectorTableRecord& backTable = vectorTableRecord(backUvs);
    const std::string meshName = toStdString(name, false);
    ProxyMeshTransform transform;
    const bool transformed = readTransformation(transformation, transform);
    Tarn::TarnRenderer* renderer = rendererOf(self);
    if (!renderer) return Qnil;
    // Null stands for no transformation; the local transform was then never filled and must not be
    // passed.
    addMeshToProxyRenderer(*renderer, meshName, pointTable, faceTable, normalTable, frontTable,
                           backTable, materialTable, transformed ? &transform : nullptr);
    return Qnil;
  });
}

VALUE load(VALUE self, VALUE path) {
  return rubyEntry([&] {
    holderOf(self);
    const std::string file = toPathString(path);
    Tarn::TarnRenderer* renderer = rendererOf(self);
    if (!renderer) return Qfalse;
    int64_t id = -1;
    // No name is given here; lastMeshFile later finds the plugin by its class. A result other than
    // 0 counts as a refusal.
    if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(renderer->handle(), nullptr, kMeshFileClass,
                                               renderer->autoCommitFlag(), &id) != 0) {
      return Qfalse;
    }
    if (setRawValue(*renderer, id, "file", RawValueRecord::text(file.c_str())) != 0) {
      // A GeomMeshFile without its file would be taken for the loaded proxy by the later reads.
      TarnSdkApi.Tarn_TarnRenderer_deletePluginByID(renderer->handle(), id,
                                                    renderer->autoCommitFlag());
      return Qfalse;
    }
    return Qtrue;
  });
}

// The sign is tested before the cast, which would turn a negative index into a huge one.
bool inRange(int32_t index, size_t count) { return index >= 0 && size_t(index) < count; }

VALUE addPreviewToEntities(VALUE self, VALUE entities) {
  return rubyEntry([&] {
    holderOf(self);
    // Tested before the renderer, so a wrong argument raises even for an object that would
    // otherwise answer nil.
    if (!RTEST(rb_obj_is_kind_of(entities, sketchupClass(SketchupClass::Entities)))) {
      raiseRuby(rb_eArgError, kNotEntities);
    }
    Tarn::TarnRenderer* renderer = rendererOf(self);
    if (!renderer) return Qnil;
    const Tarn::RenderPlugin plugin = lastMeshFile(*renderer);
    if (!plugin.namesPlugin()) return Qnil;
    std::vector<Vector3f> vertices;
    std::vector<Triangle> triangles;
    // Up to here no Ruby mesh exists, so each of these nil answers leaves the entities unchanged.
    if (!readProxyPreviewMesh(plugin, vertices, triangles, 0)) return Qnil;

    // Ruby calls that may raise go through protect: a raw Ruby jump out of this frame would skip
    // the destructors of the vectors above.
    VALUE meshClass = protect([] { return rb_path2class("Geom::PolygonMesh"); });
    VALUE counts[2] = {LL2NUM(static_cast<long long>(vertices.size())),
                       LL2NUM(static_cast<long long>(triangles.size()))};
    VALUE mesh = protect([&] { return rb_class_new_instance(2, counts, meshClass); });
    if (!RTEST(mesh)) return Qnil;
    // The point index add_point answered for each vertex (a Ruby Array, seen by the collector).
    VALUE pointIndex = rb_ary_new();
    // Geom::PolygonMesh numbers its points from 1, while the preview's triangles count from 0, so
    // the answered index is kept for each vertex. If the first add_point answers 1, a triangle
    // corner 0 becomes 1.
    for (const Vector3f& vertex : vertices) {
      VALUE point = vectorToArray(vertex);
      rb_ary_push(pointIndex,
                  protect([&] { return rb_funcall(mesh, rb_intern("add_point"), 1, point); }));
    }
    for (const Triangle& t : triangles) {
      // An index outside the preview's vertices names no point: the triangle is skipped.
      if (!inRange(t[0], vertices.size()) || !inRange(t[1], vertices.size()) ||
          !inRange(t[2], vertices.size())) {
        continue;
      }
      VALUE corners[3] = {rb_ary_entry(pointIndex, t[0]), rb_ary_entry(pointIndex, t[1]),
                          rb_ary_entry(pointIndex, t[2])};
      protect([&] { return rb_funcallv(mesh, rb_intern("add_polygon"), 3, corners); });
    }
    // The entities are changed by this single call, so an error while the mesh is being built
    // leaves them as they were.
    protect([&] { return rb_funcall(entities, rb_intern("fill_from_mesh"), 1, mesh); });
    return Qtrue;
  });
}

// "List(" + items joined by "," + ")".
std::string listText(const std::vector<std::string>& items) {
  std::string out = "List(";
  for (size_t i = 0; i < items.size(); ++i) {
    // No comma goes before the first item: "0" and "2" give List(0,2), and no items give List().
    if (i) out += ",";
    out += items[i];
  }
  return out + ")";
}

// Reads the material ids of the loaded proxy, makes one sub-material per distinct id and a
// multi-material that refers to them. The result holds each sub-material's name at its id and the
// multi-material's name last: ids 2, 0, 2 give an Array of four, with nil at index 1 and the
// multi-material at index 3.
VALUE makeDefaultMultiMaterial(VALUE self, VALUE name) {
  return rubyEntry([&]() -> VALUE {
    holderOf(self);
    Tarn::TarnRenderer* renderer = rendererOf(self);
    if (!renderer) return Qnil;
    const Tarn::RenderPlugin plugin = lastMeshFile(*renderer);
    if (!plugin.namesPlugin()) return Qnil;
    std::vector<int32_t> ids;
    if (!readProxyMaterialIds(*renderer, plugin.id, ids)) return Qnil;
    // Ids index the result: one outside 0 to kMaxProxyMaterialId refuses the read before
    // anything is made.
    for (int32_t id : ids) {
      // With the largest allowed id, 1048575, the multi-material's name lands at index 1048576,
      // which bounds the size of the Array.
      if (id < 0 || id > kMaxProxyMaterialId) return Qnil;
    }
    const std::string wanted = toStdString(name, false);
    // The API is a table of function pointers; a null entry gives nil instead of a call through
    // null.
    if (!TarnCefApi.TarnCef_sceneGetActive) return Qnil;
    SceneHolder scene;
    activeSceneHolder(scene);
    TarnCefPlugin* multi =
        TarnCefApi.TarnCef_sceneNewPlugin(scene.handle, wanted.c_str(), "MtlMulti", 0);
    if (!multi) return Qnil;
    // From here on the name read back from the plugin is used, not the wanted one, so later
    // look-ups and list entries match what the scene holds.
    const std::string multiName = pluginName(multi);

    std::map<int32_t, std::string> subMaterials;  // by id, ascending
    for (int32_t id : ids) {
      // The ids may repeat; a second one would otherwise make another plugin and replace the name
      // stored for the first.
      if (subMaterials.count(id)) continue;
      const std::string wantedSub = multiName + " sub-material " + std::to_string(id);
      TarnCefPlugin* sub =
          TarnCefApi.TarnCef_sceneNewPlugin(scene.handle, wantedSub.c_str(), "MtlZEMKOR", 0);
      // False instead of nil: creation has begun, and the multi-material and any earlier
      // sub-materials remain in the scene.
      if (!sub) return Qfalse;
      const std::string created = pluginName(sub);
      subMaterials[id] = created;
      {
        // The UI may delete plugins on its own thread: the pointer is used under the scene's lock.
        SceneLock lock(scene.handle);
        TarnCefPlugin* brdf =
            TarnCefApi.TarnCef_sceneGetPlugin(scene.handle, (created + "/TarnBRDF").c_str());
        if (!brdf) raiseRuby(rb_eStandardError, kNoBrdf);
        TarnCefApi.TarnCef_pluginSetUserData(scene.handle, brdf, "diffuse_color",
                                             colorText(randomColor()).c_str());
      }
      // Sent after the block has closed, when the colour is set and this scope's lock is released.
      TarnCefApi.TarnCef_handlerCall1("pluginUpdated", created.c_str());
    }

    std::vector<std::string> idTexts;
    std::vector<std::string> nameTexts;
    VALUE result = rb_ary_new();
    // Both text lists are filled in the same pass, so that entry k of ids_list belongs to entry k
    // of mtls_list.
    for (const auto& [id, subName] : subMaterials) {
      idTexts.push_back(std::to_string(id));
      nameTexts.push_back(subName);
      // Storing past the end makes Ruby fill the gap with nil, so unused ids read as nil.
      rb_ary_store(result, id, newUtf8String(subName));
    }
    // After the largest id, so that no sub-material's name is overwritten when ids have gaps
    // (for ids 0 to n-1 this is index n).
    const long multiIndex = subMaterials.empty() ? 0 : long(subMaterials.rbegin()->first) + 1;
    rb_ary_store(result, multiIndex, newUtf8String(multiName));

    {
      // Looked up again under the scene's lock: the UI may have deleted it meanwhile.
      SceneLock lock(scene.handle);
      multi = TarnCefApi.TarnCef_sceneGetPlugin(scene.handle, multiName.c_str());
      // When the plugin is gone its lists are skipped, but its name is still announced and
      // returned.
      if (multi) {
        TarnCefApi.TarnCef_pluginSetParam(scene.handle, multi, "ids_list",
                                          listText(idTexts).c_str());
        TarnCefApi.TarnCef_pluginSetParam(scene.handle, multi, "mtls_list",
                                          listText(nameTexts).c_str());
      }
    }
    TarnCefApi.TarnCef_handlerCall1("pluginUpdated", multiName.c_str());
    // One refresh, after all the plugins have been made and linked.
    TarnCefApi.TarnCef_refreshUI();
    return result;
  });
}

}  // namespace

void defineTNMeshFileClass(VALUE tarn) {
  g_class = rb_define_class_under(tarn, "TNMeshFile", rb_cObject);
  rb_gc_register_address(&g_class);
  // Native data comes from the allocator, so a subclass whose initialize does not call super still
  // has its renderer.
  rb_define_alloc_func(g_class, allocate);
  rb_define_method(g_class, "initialize", RUBY_METHOD_FUNC(initialize), 0);
  rb_define_method(g_class, "save", RUBY_METHOD_FUNC(save), 1);
  // The last number is the argument count without self; it must match the C++ function's
  // parameters, because Ruby passes exactly that many.
  rb_define_method(g_class, "add_mesh", RUBY_METHOD_FUNC(addMesh), 8);
  rb_define_method(g_class, "load", RUBY_METHOD_FUNC(load), 1);
  rb_define_method(g_class, "add_preview_to_entities", RUBY_METHOD_FUNC(addPreviewToEntities), 1);
  rb_define_method(g_class, "make_default_multi_material",
                   RUBY_METHOD_FUNC(makeDefaultMultiMaterial), 1);
}

}  // namespace pim
