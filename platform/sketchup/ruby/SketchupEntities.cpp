#include "SketchupEntities.h"

#include "../SketchUpAPI.h"
#include "../SketchupModel.h"
#include "GeomTransformation.h"

#include <map>
#include <utility>

namespace sketchup {

namespace {

enum Kind { kModel, kEntities, kDefinition, kInstance, kFace, kMaterial, kTexture, kImage, kKinds };

VALUE g_classes[kKinds];
VALUE g_activeModel = Qnil;

// The Ruby object of each record, marked (and so pinned) through one holder object.
std::map<std::pair<const void*, int>, VALUE>* g_objects = nullptr;

void markObjects(void*) {
  for (const auto& entry : *g_objects) rb_gc_mark(entry.second);
  rb_gc_mark(g_activeModel);
}

const rb_data_type_t kHolderType = {
    "Sketchup objects", {markObjects, nullptr, nullptr, nullptr, {nullptr}}, nullptr, nullptr, 0};

VALUE g_holder = Qfalse;

// The Ruby object of a record (nil for none); its native data is the record's address.
VALUE wrap(const void* record, Kind kind) {
  if (!record) return Qnil;
  auto key = std::make_pair(record, int(kind));
  auto it = g_objects->find(key);
  if (it != g_objects->end()) return it->second;
  VALUE object = Data_Wrap_Struct(g_classes[kind], nullptr, nullptr, const_cast<void*>(record));
  g_objects->emplace(key, object);
  return object;
}

template <typename T>
T* unwrap(VALUE self, Kind kind) {
  if (!RB_TYPE_P(self, T_DATA) || !rb_obj_is_kind_of(self, g_classes[kind])) {
    rb_raise(rb_eTypeError, "wrong receiver");
  }
  return static_cast<T*>(DATA_PTR(self));
}

VALUE openFile(VALUE, VALUE path) {
  SUModelRef model = SU_INVALID;
  char error[512];
  if (SUStandInModelLoad(StringValueCStr(path), &model, error, sizeof error) != SU_ERROR_NONE) {
    rb_raise(rb_eIOError, "cannot read the model: %s", error);
  }
  g_activeModel = wrap(model.ptr, kModel);
  return g_activeModel;
}

VALUE activeModel(VALUE) { return g_activeModel; }

VALUE modelEntities(VALUE self) { return wrap(&unwrap<Model>(self, kModel)->entities, kEntities); }

VALUE modelDefinitions(VALUE self) {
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
  RETURN_SIZED_ENUMERATOR(self, 0, nullptr, nullptr);
  const Entities* entities = unwrap<Entities>(self, kEntities);
  for (const auto& f : entities->faces) rb_yield(wrap(f.get(), kFace));
  for (const auto& i : entities->instances) rb_yield(wrap(i.get(), kInstance));
  for (const auto& i : entities->images) rb_yield(wrap(i.get(), kImage));
  return self;
}

VALUE entitiesLength(VALUE self) {
  const Entities* e = unwrap<Entities>(self, kEntities);
  return SIZET2NUM(e->faces.size() + e->instances.size() + e->images.size());
}

// entityID of any entity kind: the record begins with its Entity base.
template <Kind kind, typename T>
VALUE entityId(VALUE self) {
  return INT2NUM(static_cast<Entity*>(unwrap<T>(self, kind))->id);
}

template <Kind kind, typename T>
VALUE isHidden(VALUE self) {
  return static_cast<DrawingElement*>(unwrap<T>(self, kind))->hidden ? Qtrue : Qfalse;
}

template <Kind kind, typename T>
VALUE nameOf(VALUE self) {
  return rb_utf8_str_new_cstr(unwrap<T>(self, kind)->name.c_str());
}

VALUE definitionEntities(VALUE self) {
  return wrap(&unwrap<ComponentDefinition>(self, kDefinition)->entities, kEntities);
}

VALUE instanceDefinition(VALUE self) {
  return wrap(unwrap<ComponentInstance>(self, kInstance)->definition, kDefinition);
}

VALUE instanceTransformation(VALUE self) {
  TransformationData data;
  for (int i = 0; i < 12; ++i) data.m[i] = unwrap<ComponentInstance>(self, kInstance)->transform[i];
  return newTransformation(data);
}

VALUE faceMaterial(VALUE self) { return wrap(unwrap<Face>(self, kFace)->front, kMaterial); }

VALUE faceBackMaterial(VALUE self) { return wrap(unwrap<Face>(self, kFace)->back, kMaterial); }

VALUE materialTexture(VALUE self) {
  return wrap(unwrap<Material>(self, kMaterial)->texture.get(), kTexture);
}

VALUE textureWidth(VALUE self) { return SIZET2NUM(unwrap<Texture>(self, kTexture)->picture.width); }

VALUE textureHeight(VALUE self) {
  return SIZET2NUM(unwrap<Texture>(self, kTexture)->picture.height);
}

VALUE imageWidth(VALUE self) { return SIZET2NUM(unwrap<Image>(self, kImage)->picture.width); }

VALUE imageHeight(VALUE self) { return SIZET2NUM(unwrap<Image>(self, kImage)->picture.height); }

VALUE defineClass(VALUE under, const char* name, Kind kind) {
  VALUE klass = rb_define_class_under(under, name, rb_cObject);
  rb_undef_alloc_func(klass);  // made by the model only
  g_classes[kind] = klass;
  return klass;
}

#define SU_METHOD(klass, name, function, arity) \
  rb_define_method(klass, name, RUBY_METHOD_FUNC(function), arity)

}  // namespace

void defineSketchupEntities(VALUE su) {
  g_objects = new std::map<std::pair<const void*, int>, VALUE>;
  g_holder = TypedData_Wrap_Struct(rb_cObject, &kHolderType, g_objects);
  rb_gc_register_address(&g_holder);
  rb_define_module_function(su, "open_file", RUBY_METHOD_FUNC(openFile), 1);
  rb_define_module_function(su, "active_model", RUBY_METHOD_FUNC(activeModel), 0);

  VALUE model = defineClass(su, "Model", kModel);
  SU_METHOD(model, "entities", modelEntities, 0);
  SU_METHOD(model, "definitions", modelDefinitions, 0);
  SU_METHOD(model, "materials", modelMaterials, 0);
  SU_METHOD(model, "path", modelPath, 0);

  VALUE entities = defineClass(su, "Entities", kEntities);
  rb_include_module(entities, rb_mEnumerable);
  SU_METHOD(entities, "each", entitiesEach, 0);
  SU_METHOD(entities, "length", entitiesLength, 0);

  VALUE definition = defineClass(su, "ComponentDefinition", kDefinition);
  SU_METHOD(definition, "entities", definitionEntities, 0);
  SU_METHOD(definition, "name", (nameOf<kDefinition, ComponentDefinition>), 0);
  SU_METHOD(definition, "entityID", (entityId<kDefinition, ComponentDefinition>), 0);

  VALUE instance = defineClass(su, "ComponentInstance", kInstance);
  SU_METHOD(instance, "definition", instanceDefinition, 0);
  SU_METHOD(instance, "transformation", instanceTransformation, 0);
  SU_METHOD(instance, "entityID", (entityId<kInstance, ComponentInstance>), 0);
  SU_METHOD(instance, "hidden?", (isHidden<kInstance, ComponentInstance>), 0);

  VALUE face = defineClass(su, "Face", kFace);
  SU_METHOD(face, "material", faceMaterial, 0);
  SU_METHOD(face, "back_material", faceBackMaterial, 0);
  SU_METHOD(face, "entityID", (entityId<kFace, Face>), 0);
  SU_METHOD(face, "hidden?", (isHidden<kFace, Face>), 0);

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
