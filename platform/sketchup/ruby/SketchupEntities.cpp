/*
 * Exposes the records of a loaded model to Ruby as read-mostly Sketchup objects. Opening a file
 * makes its model the active one; from there a method unwraps its receiver to a record pointer,
 * reads the record, and hands back a plain Ruby value or another record sent through the object
 * cache. That cache gives one Ruby object per record and kind, so identity comparisons hold in
 * Ruby. The Ruby objects own no record, so the records must outlive them. The define function has
 * to run first, since it allocates the shared maps and fills the class table that wrapping and
 * unwrapping index.
 */
#include "SketchupEntities.h"

#include "../SketchUpAPI.h"
#include "../SketchupModel.h"
#include "GeomPolygonMesh.h"
#include "GeomTransformation.h"

#include <map>
#include <set>
#include <utility>

namespace sketchup {

namespace {

// A kind is both an index into g_classes and half of the cache key in g_objects. kKinds is the
// array size, so a new kind goes before it and needs a defineClass call before the first wrap of
// that kind.
enum Kind {
  kModel,
  kEntities,
  kDefinition,
  kInstance,
  kGroup,
  kBehavior,
  kFace,
  kMaterial,
  kTexture,
  kImage,
  kKinds
};

// Filled by defineClass; wrap takes the class of a new object from it and unwrap checks receivers
// against it.
VALUE g_classes[kKinds];
// Stays nil until the first successful open_file.
VALUE g_activeModel = Qnil;

// The Ruby object of each record, marked (and so pinned) through one holder object.
std::map<std::pair<const void*, int>, VALUE>* g_objects = nullptr;

// How many times Face#mesh was called on each face (Face#mesh_calls).
std::map<const Face*, long>* g_meshCalls = nullptr;

// The meshes given to Entities#fill_from_mesh, per entities record (Entities#filled_meshes).
std::map<const Entities*, std::vector<VALUE>>* g_filled = nullptr;

// Reads the global maps and ignores its argument. The VALUEs sit in C++ containers that Ruby
// cannot see or update, so each container that holds one must be walked here, or its objects could
// be collected while still in use.
void markObjects(void*) {
  for (const auto& entry : *g_objects) rb_gc_mark(entry.second);
  for (const auto& entry : *g_filled) {
    for (VALUE mesh : entry.second) rb_gc_mark(mesh);
  }
  rb_gc_mark(g_activeModel);
}

// There is no free function because the maps last as long as the process. The zero flags declare
// no write barrier, so Ruby marks the holder in minor collections too and new map entries need no
// barrier call.
const rb_data_type_t kHolderType = {
    "Sketchup objects", {markObjects, nullptr, nullptr, nullptr, {nullptr}}, nullptr, nullptr, 0};

// Qfalse is an immediate value, so the address can be registered with the collector before the
// holder exists.
VALUE g_holder = Qfalse;

// The Ruby object of a record (nil for none); its native data is the record's address.
VALUE wrap(const void* record, Kind kind) {
  if (!record) return Qnil;
  // The address alone is not enough as a key: a definition and its behavior are the same record,
  // told apart by kind only.
  auto key = std::make_pair(record, int(kind));
  auto it = g_objects->find(key);
  if (it != g_objects->end()) return it->second;
  // The null mark and free functions mean that Ruby neither follows nor releases the record.
  VALUE object = Data_Wrap_Struct(g_classes[kind], nullptr, nullptr, const_cast<void*>(record));
  g_objects->emplace(key, object);
  return object;
}

// Gives the record behind a receiver or raises TypeError. The T_DATA test comes first because
// DATA_PTR is meaningful on such objects only. The compiler does not tie T to kind, so a caller
// must name the record type that wrap was given for that kind.
template <typename T>
T* unwrap(VALUE self, Kind kind) {
  if (!RB_TYPE_P(self, T_DATA) || !rb_obj_is_kind_of(self, g_classes[kind])) {
    rb_raise(rb_eTypeError, "wrong receiver");
  }
  return static_cast<T*>(DATA_PTR(self));
}

// An instance of a group definition is a Sketchup::Group, any other a Sketchup::ComponentInstance.
VALUE wrapInstance(const ComponentInstance* instance) {
  return wrap(instance, instance->definition->group ? kGroup : kInstance);
}

// The instance record of a Sketchup::ComponentInstance or Sketchup::Group.
ComponentInstance* unwrapInstance(VALUE self) {
  // Group and ComponentInstance both derive straight from Object, so one class test cannot cover
  // them. Anything that is not a Group falls through to unwrap, which raises for other classes.
  if (RB_TYPE_P(self, T_DATA) && rb_obj_is_kind_of(self, g_classes[kGroup])) {
    return static_cast<ComponentInstance*>(DATA_PTR(self));
  }
  return unwrap<ComponentInstance>(self, kInstance);
}

VALUE openFile(VALUE, VALUE path) {
  SUModelRef model = SU_INVALID;
  char error[512];
  // StringValueCStr raises for a non-string or a text with an embedded NUL before the load starts.
  // On a failed load the raise comes before the assignment below, so the previously active model
  // stays active.
  if (SUStandInModelLoad(StringValueCStr(path), &model, error, sizeof error) != SU_ERROR_NONE) {
    rb_raise(rb_eIOError, "cannot read the model: %s", error);
  }
  g_activeModel = wrap(model.ptr, kModel);
  return g_activeModel;
}

VALUE activeModel(VALUE) { return g_activeModel; }

// The stand-in's own: makes a model read before the active one again.
VALUE setActiveModel(VALUE, VALUE model) {
  // Called for its type check alone: nil or a foreign object raises here, before the active model
  // changes.
  unwrap<Model>(model, kModel);
  g_activeModel = model;
  return model;
}

// Wraps the address of a member inside the model record, not a copy. Definitions do the same with
// theirs, so one Entities class serves both.
VALUE modelEntities(VALUE self) { return wrap(&unwrap<Model>(self, kModel)->entities, kEntities); }

VALUE modelDefinitions(VALUE self) {
  // A fresh Array on each call: changing it in Ruby does not change the model, though its elements
  // are the cached objects.
  VALUE out = rb_ary_new();
  for (const auto& d : unwrap<Model>(self, kModel)->definitions) {
    rb_ary_push(out, wrap(d.get(), kDefinition));
  }
  return out;
}

VALUE modelMaterials(VALUE self) {
  VALUE out = rb_ary_new();
  for (const auto& m : unwrap<Model>(self, kModel)->materials) {
    rb_ary_push(out, wrap(m.get(), kMaterial));
  }
  return out;
}

VALUE modelPath(VALUE self) {
  return rb_utf8_str_new_cstr(unwrap<Model>(self, kModel)->path.c_str());
}

// Faces, then instances, then images, each in file order.
VALUE entitiesEach(VALUE self) {
  // Without a block this returns an Enumerator at once. Its size is nil because no size function
  // is passed.
  RETURN_SIZED_ENUMERATOR(self, 0, nullptr, nullptr);
  const Entities* entities = unwrap<Entities>(self, kEntities);
  for (const auto& f : entities->faces) rb_yield(wrap(f.get(), kFace));
  for (const auto& i : entities->instances) rb_yield(wrapInstance(i.get()));
  for (const auto& i : entities->images) rb_yield(wrap(i.get(), kImage));
  return self;
}

VALUE entitiesLength(VALUE self) {
  const Entities* e = unwrap<Entities>(self, kEntities);
  // Counts the same three lists that each yields, so the two must change together.
  return SIZET2NUM(e->faces.size() + e->instances.size() + e->images.size());
}

// The stand-in keeps the mesh whole instead of making faces of it; true.
VALUE entitiesFillFromMesh(int argc, VALUE* argv, VALUE self) {
  const Entities* entities = unwrap<Entities>(self, kEntities);
  // Up to four options are accepted and counted, but their values are not read.
  if (argc < 1 || argc > 5) rb_raise(rb_eArgError, "expected a mesh and up to 4 options");
  // The check precedes the store, so a rejected argument leaves no entry. Accepted meshes pile up
  // in call order under the entities record, and markObjects keeps them alive.
  if (!isPolygonMesh(argv[0])) rb_raise(rb_eTypeError, "expected a Geom::PolygonMesh");
  (*g_filled)[entities].push_back(argv[0]);
  return Qtrue;
}

VALUE entitiesFilledMeshes(VALUE self) {
  const Entities* entities = unwrap<Entities>(self, kEntities);
  VALUE out = rb_ary_new();
  // Uses find because operator[] would add an empty entry for entities that were only asked about.
  auto it = g_filled->find(entities);
  if (it != g_filled->end()) {
    for (VALUE mesh : it->second) rb_ary_push(out, mesh);
  }
  return out;
}

// entityID of any entity kind: the record begins with its Entity base.
template <Kind kind, typename T>
VALUE entityId(VALUE self) {
  return INT2NUM(static_cast<Entity*>(unwrap<T>(self, kind))->id);
}

// T must derive from DrawingElement. Instances have their own reader, since this one checks a
// single class and they have two.
template <Kind kind, typename T>
VALUE isHidden(VALUE self) {
  return static_cast<DrawingElement*>(unwrap<T>(self, kind))->hidden ? Qtrue : Qfalse;
}

// Kind and type are template arguments because Ruby needs a plain function pointer for each class
// it registers.
template <Kind kind, typename T>
VALUE nameOf(VALUE self) {
  return rb_utf8_str_new_cstr(unwrap<T>(self, kind)->name.c_str());
}

VALUE definitionEntities(VALUE self) {
  return wrap(&unwrap<ComponentDefinition>(self, kDefinition)->entities, kEntities);
}

// A behavior has no record of its own: the definition's address is wrapped again under kBehavior,
// which gives a second, distinct Ruby object.
VALUE definitionBehavior(VALUE self) {
  return wrap(unwrap<ComponentDefinition>(self, kDefinition), kBehavior);
}

VALUE behaviorCutsOpening(VALUE self) {
  // The record behind a Behavior is a ComponentDefinition, hence the differing type and kind.
  return unwrap<ComponentDefinition>(self, kBehavior)->cutsOpening ? Qtrue : Qfalse;
}

VALUE definitionInstances(VALUE self) {
  VALUE out = rb_ary_new();
  for (const ComponentInstance* i : unwrap<ComponentDefinition>(self, kDefinition)->instances) {
    rb_ary_push(out, wrapInstance(i));
  }
  return out;
}

VALUE definitionModel(VALUE self) {
  return wrap(unwrap<ComponentDefinition>(self, kDefinition)->model, kModel);
}

VALUE definitionIsGroup(VALUE self) {
  return unwrap<ComponentDefinition>(self, kDefinition)->group ? Qtrue : Qfalse;
}

VALUE instanceDefinition(VALUE self) { return wrap(unwrapInstance(self)->definition, kDefinition); }

// Copies the twelve numbers into a new Ruby object on each call, so two calls on one instance give
// two separate objects.
VALUE transformationOf(const ComponentInstance* instance) {
  TransformationData data;
  for (int i = 0; i < 12; ++i) data.m[i] = instance->transform[i];
  return newTransformation(data);
}

VALUE instanceTransformation(VALUE self) { return transformationOf(unwrapInstance(self)); }

// The definition whose entities hold the instance, or the model.
VALUE instanceParent(VALUE self) {
  const ComponentInstance* instance = unwrapInstance(self);
  // A null parent means the instance lies directly in the model, which is then reached through its
  // definition.
  if (instance->parent) return wrap(instance->parent, kDefinition);
  return wrap(instance->definition->model, kModel);
}

// The entityId template checks one kind, while this has to accept both Group and
// ComponentInstance.
VALUE instanceEntityId(VALUE self) { return INT2NUM(unwrapInstance(self)->id); }

VALUE instanceIsHidden(VALUE self) { return unwrapInstance(self)->hidden ? Qtrue : Qfalse; }

// nil while nothing is open for editing, else the open instances, outermost first.
VALUE modelActivePath(VALUE self) {
  const Model* model = unwrap<Model>(self, kModel);
  if (model->activePath.empty()) return Qnil;
  VALUE out = rb_ary_new();
  for (const ComponentInstance* i : model->activePath) rb_ary_push(out, wrapInstance(i));
  return out;
}

// The stand-in's own: opens instances for editing (nil or an empty Array closes them all).
VALUE modelSetActivePath(VALUE self, VALUE path) {
  // The new path is collected in full before it replaces the old one, so a wrong element raises
  // and leaves the open path as it was. Elements must come outermost first, the order in which
  // modelEditTransform multiplies them.
  Model* model = unwrap<Model>(self, kModel);
  std::vector<ComponentInstance*> instances;
  if (!NIL_P(path)) {
    Check_Type(path, T_ARRAY);
    for (long i = 0; i < RARRAY_LEN(path); ++i)
      instances.push_back(unwrapInstance(RARRAY_AREF(path, i)));
  }
  model->activePath = std::move(instances);
  return path;
}

// The transformation of the open edit context: the open instances' transformations, outermost on
// the left; the identity when nothing is open.
VALUE modelEditTransform(VALUE self) {
  const Model* model = unwrap<Model>(self, kModel);
  // The twelve numbers are a 3x3 identity followed by a zero offset.
  VALUE product = newTransformation(TransformationData{{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}});
  for (const ComponentInstance* i : model->activePath) {
    // For an open path [a, b] the product is identity * a * b. The multiplication goes through the
    // Ruby operator, so it follows whatever Transformation defines.
    product = rb_funcall(product, rb_intern("*"), 1, transformationOf(i));
  }
  return product;
}

// The face's triangles as SketchUp's Ruby mesh gives them: 1-based point indices over the loop
// vertices, negative where the edge from that corner to the next is no visible edge of the face.
VALUE faceMesh(int argc, VALUE*, VALUE self) {
  // One optional argument is allowed and not read: points, normals and both sets of coordinates
  // are filled in either way.
  if (argc > 1) rb_raise(rb_eArgError, "wrong number of arguments (given %d, expected 0..1)", argc);
  const Face* face = unwrap<Face>(self, kFace);
  ++(*g_meshCalls)[face];
  PolygonMeshData mesh;
  // This order is the numbering for the whole method: triangles, frontStq and backStq are indexed
  // by position in this list. Both coordinate lists therefore need an entry for each loop vertex.
  std::vector<const Vertex*> vertices;  // the loop vertices, outer loop first
  for (const Vertex& v : face->outer.vertices) vertices.push_back(&v);
  for (const auto& loop : face->inner) {
    for (const Vertex& v : loop->vertices) vertices.push_back(&v);
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Point& p = vertices[i]->position;
    mesh.points.insert(mesh.points.end(), {p.x, p.y, p.z});
    // A face is flat, so each vertex repeats the face normal.
    mesh.normals.insert(mesh.normals.end(), {face->normal.x, face->normal.y, face->normal.z});
    const Point& f = face->frontStq[i];
    const Point& b = face->backStq[i];
    mesh.front.insert(mesh.front.end(), {f.x, f.y, f.z});
    mesh.back.insert(mesh.back.end(), {b.x, b.y, b.z});
  }
  std::set<std::pair<size_t, size_t>> visible;  // directed loop edges that are not hidden
  size_t base = 0;
  // Turns loop-local vertex numbers into positions in the vertex list by adding the sizes of the
  // loops before. After a four-vertex outer loop, base is 4, and the last edge of a four-vertex
  // hole runs from 4 + 3 = 7 to 4 + (4 % 4) = 4.
  auto addLoop = [&](const Loop& loop) {
    for (const EdgeUse& use : loop.uses) {
      if (use.edge->hidden) continue;
      visible.emplace(base + use.index, base + (use.index + 1) % loop.vertices.size());
    }
    base += loop.vertices.size();
  };
  // The loops must be added in the order in which their vertices were listed above, or base would
  // point into the wrong loop.
  addLoop(face->outer);
  for (const auto& loop : face->inner) addLoop(*loop);
  // The test on t + 2 skips an incomplete triple at the end.
  for (size_t t = 0; t + 2 < face->triangles.size(); t += 3) {
    for (size_t k = 0; k < 3; ++k) {
      const size_t from = face->triangles[t + k];
      const size_t to = face->triangles[t + (k + 1) % 3];
      // Counting from 1 also lets the sign carry the visibility, which index 0 could not.
      const long entry = long(from + 1);
      // The pair is directed, so an edge is found only where the triangle runs it the way its loop
      // does. A quad with visible edges and triangles 0 1 2, 0 2 3 gives 1, 2, -3, -1, 3, 4: the
      // diagonal is negative from both sides.
      mesh.polygons.push_back(visible.count({from, to}) ? entry : -entry);
    }
  }
  return newPolygonMesh(std::move(mesh));
}

// The stand-in's own: how many times mesh was called on the face.
VALUE faceMeshCalls(VALUE self) {
  // Looks up without inserting, so a face that was never meshed reports 0 and gains no entry.
  auto it = g_meshCalls->find(unwrap<Face>(self, kFace));
  return LONG2NUM(it == g_meshCalls->end() ? 0 : it->second);
}

// A face without a front material gives nil, because wrap turns a null record into nil.
VALUE faceMaterial(VALUE self) { return wrap(unwrap<Face>(self, kFace)->front, kMaterial); }

VALUE faceBackMaterial(VALUE self) { return wrap(unwrap<Face>(self, kFace)->back, kMaterial); }

VALUE materialTexture(VALUE self) {
  // The material keeps ownership of the texture; a material without one gives nil.
  return wrap(unwrap<Material>(self, kMaterial)->texture.get(), kTexture);
}

VALUE textureWidth(VALUE self) { return SIZET2NUM(unwrap<Texture>(self, kTexture)->picture.width); }

VALUE textureHeight(VALUE self) {
  return SIZET2NUM(unwrap<Texture>(self, kTexture)->picture.height);
}

VALUE imageWidth(VALUE self) { return SIZET2NUM(unwrap<Image>(self, kImage)->picture.width); }

VALUE imageHeight(VALUE self) { return SIZET2NUM(unwrap<Image>(self, kImage)->picture.height); }

// Creates the class and records it under its kind. Until this has run for a kind, wrap and unwrap
// have no class to use for it.
VALUE defineClass(VALUE under, const char* name, Kind kind) {
  VALUE klass = rb_define_class_under(under, name, rb_cObject);
  rb_undef_alloc_func(klass);  // made by the model only
  g_classes[kind] = klass;
  return klass;
}

// RUBY_METHOD_FUNC casts the signature away, so the compiler cannot check the arity: a function
// with arity n must take self and n further VALUEs. Functions with arity -1 take argc, argv and
// self, and are registered directly.
#define SU_METHOD(klass, name, function, arity) \
  rb_define_method(klass, name, RUBY_METHOD_FUNC(function), arity)

}  // namespace

void defineSketchupEntities(VALUE su) {
  // The maps must exist before the holder does, because markObjects dereferences them in any
  // collection that reaches it. They are not deleted.
  g_objects = new std::map<std::pair<const void*, int>, VALUE>;
  g_meshCalls = new std::map<const Face*, long>;
  g_filled = new std::map<const Entities*, std::vector<VALUE>>;
  // Registered before the holder is stored: a collection started by the registration's allocation
  // would free a holder that nothing refers to yet.
  rb_gc_register_address(&g_holder);
  // The mark function does not use this pointer, but Ruby skips marking for an object whose data
  // pointer is null, so a non-null one is required.
  g_holder = TypedData_Wrap_Struct(rb_cObject, &kHolderType, g_objects);
  rb_define_module_function(su, "open_file", RUBY_METHOD_FUNC(openFile), 1);
  rb_define_module_function(su, "active_model", RUBY_METHOD_FUNC(activeModel), 0);
  rb_define_module_function(su, "active_model=", RUBY_METHOD_FUNC(setActiveModel), 1);

  VALUE model = defineClass(su, "Model", kModel);
  SU_METHOD(model, "entities", modelEntities, 0);
  SU_METHOD(model, "definitions", modelDefinitions, 0);
  SU_METHOD(model, "materials", modelMaterials, 0);
  SU_METHOD(model, "path", modelPath, 0);
  SU_METHOD(model, "active_path", modelActivePath, 0);
  SU_METHOD(model, "active_path=", modelSetActivePath, 1);
  SU_METHOD(model, "edit_transform", modelEditTransform, 0);

  VALUE entities = defineClass(su, "Entities", kEntities);
  // Enumerable builds its methods, such as map and select, on the each defined next.
  rb_include_module(entities, rb_mEnumerable);
  SU_METHOD(entities, "each", entitiesEach, 0);
  SU_METHOD(entities, "length", entitiesLength, 0);
  rb_define_method(entities, "fill_from_mesh", RUBY_METHOD_FUNC(entitiesFillFromMesh), -1);
  SU_METHOD(entities, "filled_meshes", entitiesFilledMeshes, 0);

  VALUE definition = defineClass(su, "ComponentDefinition", kDefinition);
  SU_METHOD(definition, "entities", definitionEntities, 0);
  // The extra parentheses keep the comma between the template arguments from splitting the macro
  // argument.
  SU_METHOD(definition, "name", (nameOf<kDefinition, ComponentDefinition>), 0);
  SU_METHOD(definition, "entityID", (entityId<kDefinition, ComponentDefinition>), 0);
  SU_METHOD(definition, "behavior", definitionBehavior, 0);
  SU_METHOD(definition, "instances", definitionInstances, 0);
  SU_METHOD(definition, "model", definitionModel, 0);
  SU_METHOD(definition, "group?", definitionIsGroup, 0);

  VALUE behavior = defineClass(su, "Behavior", kBehavior);
  SU_METHOD(behavior, "cuts_opening?", behaviorCutsOpening, 0);

  // Both classes share the same functions, which works because unwrapInstance accepts either.
  for (Kind kind : {kInstance, kGroup}) {
    VALUE instance = defineClass(su, kind == kGroup ? "Group" : "ComponentInstance", kind);
    SU_METHOD(instance, "definition", instanceDefinition, 0);
    SU_METHOD(instance, "transformation", instanceTransformation, 0);
    SU_METHOD(instance, "entityID", instanceEntityId, 0);
    SU_METHOD(instance, "hidden?", instanceIsHidden, 0);
    SU_METHOD(instance, "parent", instanceParent, 0);
  }

  VALUE face = defineClass(su, "Face", kFace);
  SU_METHOD(face, "material", faceMaterial, 0);
  SU_METHOD(face, "back_material", faceBackMaterial, 0);
  SU_METHOD(face, "entityID", (entityId<kFace, Face>), 0);
  SU_METHOD(face, "hidden?", (isHidden<kFace, Face>), 0);
  rb_define_method(face, "mesh", RUBY_METHOD_FUNC(faceMesh), -1);
  SU_METHOD(face, "mesh_calls", faceMeshCalls, 0);

  VALUE material = defineClass(su, "Material", kMaterial);
  SU_METHOD(material, "texture", materialTexture, 0);
  SU_METHOD(material, "name", (nameOf<kMaterial, Material>), 0);
  SU_METHOD(material, "entityID", (entityId<kMaterial, Material>), 0);

  VALUE texture = defineClass(su, "Texture", kTexture);
  SU_METHOD(texture, "image_width", textureWidth, 0);
  SU_METHOD(texture, "image_height", textureHeight, 0);

  VALUE image = defineClass(su, "Image", kImage);
  SU_METHOD(image, "pixelwidth", imageWidth, 0);
  SU_METHOD(image, "pixelheight", imageHeight, 0);
  SU_METHOD(image, "entityID", (entityId<kImage, Image>), 0);
}

}  // namespace sketchup
