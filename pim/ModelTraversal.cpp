// The traversal: edit transforms from the active path, the cutting hosts, templates built on the
// Ruby thread, and the worker run for every other definition.
#include "pim/ModelTraversal.h"

#include "pim/BaseMeshTemplate.h"
#include "pim/EditTransforms.h"
#include "pim/GcProtect.h"
#include "pim/ModelWorkers.h"
#include "pim/RubyBoundary.h"
#include "pim/RubyChecks.h"
#include "pim/RubyFaceMesh.h"
#include "pim/RubyText.h"
#include "pim/SketchupClasses.h"
#include "pim/ToTarnTransform.h"

#include <set>
#include <vector>

namespace pim {

namespace {

VALUE call0(VALUE receiver, const char* method) {
  const ID id = rb_intern(method);
  return protect([&] { return rb_funcall(receiver, id, 0); });
}

VALUE call1(VALUE receiver, const char* method, VALUE argument) {
  const ID id = rb_intern(method);
  return protect([&] { return rb_funcall(receiver, id, 1, argument); });
}

void hashSet(VALUE hash, VALUE key, VALUE value) {
  protect([&] { return rb_hash_aset(hash, key, value); });
}

VALUE evaluate(const char* expression) {
  return protect([&] { return rb_eval_string(expression); });
}

// The value as an Array (to_a).
VALUE arrayOf(VALUE value) {
  VALUE list = call0(value, "to_a");
  if (!RB_TYPE_P(list, T_ARRAY)) raiseRuby(rb_eTypeError, "to_a did not give an Array");
  return list;
}

int32_t definitionIdOf(VALUE pathEntry) {
  VALUE definition = call0(pathEntry, "definition");
  VALUE id = call0(definition, "entityID");
  int32_t out = 0;
  protect([&] {
    out = NUM2INT(id);
    return Qnil;
  });
  return out;
}

// Empties the edit transforms and, while a group or component is open for editing, stores the
// inverse of the accumulated transform of each entry of the active path under its definition's id
// (the last entry: the inverse of the model's edit transform).
void refreshEditTransforms() {
  auto& transforms = editTransforms();
  transforms.clear();
  VALUE path = evaluate("Sketchup.active_model.active_path");
  if (!RB_TEST(path)) return;
  VALUE cache = evaluate("Tarn::LiveScene.active.transform_cache");
  VALUE transformationClass = sketchupClass(SketchupClass::Transformation);
  VALUE accumulated =
      protect([&] { return rb_class_new_instance(0, nullptr, transformationClass); });
  VALUE entries = arrayOf(path);
  const long count = RARRAY_LEN(entries);
  for (long i = 0; i + 1 < count; ++i) {
    VALUE entry = rb_ary_entry(entries, i);
    VALUE step = call1(cache, "fetch", entry);
    if (!RB_TEST(step)) continue;
    accumulated = call1(accumulated, "*", step);
    const RendererTransform inverse = toTarnTransform(call0(accumulated, "inverse"));
    transforms[definitionIdOf(entry)] = inverse;
  }
  if (count > 0) {
    VALUE last = rb_ary_entry(entries, count - 1);
    const RendererTransform inverse =
        toTarnTransform(evaluate("Sketchup.active_model.edit_transform.inverse"));
    transforms[definitionIdOf(last)] = inverse;
  }
  RB_GC_GUARD(entries);
  RB_GC_GUARD(cache);
  RB_GC_GUARD(accumulated);
}

// The definitions that hold cutting instances, directly or through nested instances, and whether
// the model itself holds one.
struct CuttingHosts {
  std::set<VALUE> definitions;  // ordered by object identity
  bool model = false;
};

// Visits the instances of each queued definition: a parent that is the model sets the flag; a
// parent definition not yet in the set joins it and is visited in turn (addHostAncestors).
void addHostAncestors(VALUE definition, CuttingHosts& hosts) {
  VALUE modelClass = sketchupClass(SketchupClass::Model);
  VALUE definitionClass = sketchupClass(SketchupClass::ComponentDefinition);
  std::vector<VALUE> queue{definition};
  while (!queue.empty()) {
    VALUE current = queue.back();
    queue.pop_back();
    VALUE instances = arrayOf(call0(current, "instances"));
    for (long i = 0; i < RARRAY_LEN(instances); ++i) {
      VALUE parent = call0(rb_ary_entry(instances, i), "parent");
      if (isExactly(parent, modelClass)) {
        hosts.model = true;
      } else if (isExactly(parent, definitionClass) && hosts.definitions.insert(parent).second) {
        queue.push_back(parent);
      }
    }
    RB_GC_GUARD(instances);
  }
}

CuttingHosts findCuttingHosts(VALUE definitions) {
  CuttingHosts hosts;
  for (long i = 0; i < RARRAY_LEN(definitions); ++i) {
    VALUE definition = rb_ary_entry(definitions, i);
    VALUE behavior = call0(definition, "behavior");
    if (!RB_TEST(behavior) || !RB_TEST(call0(behavior, "cuts_opening?"))) continue;
    addHostAncestors(definition, hosts);
  }
  return hosts;
}

// The model's definitions as an Array (to_a), every element exactly a
// Sketchup::ComponentDefinition: the workers take each element's native data for a definition of
// the C API, so anything else a patched `definitions` answers is refused (TypeError) before any
// work starts.
VALUE definitionsOf(VALUE model) {
  VALUE definitions = arrayOf(call0(model, "definitions"));
  VALUE definitionClass = sketchupClass(SketchupClass::ComponentDefinition);
  for (long i = 0; i < RARRAY_LEN(definitions); ++i) {
    checkRubyClass(rb_ary_entry(definitions, i), definitionClass, nullptr, rb_eTypeError);
  }
  return definitions;
}

template <class Ref>
Ref nativeRef(VALUE object) {
  Ref ref = SU_INVALID;
  if (RB_TYPE_P(object, T_DATA)) ref.ptr = DATA_PTR(object);
  return ref;
}

VALUE newTemplate() {
  VALUE meshTemplate =
      protect([] { return rb_class_new_instance(0, nullptr, baseMeshTemplateClass()); });
  meshTemplateRecord(meshTemplate);  // ArgumentError "invalid self" without its record
  return meshTemplate;
}

}  // namespace

VALUE buildTemplate(VALUE entity, bool throughRuby) {
  SUEntitiesRef entities = SU_INVALID;
  SUAttributeDictionaryRef tarnInfo = SU_INVALID;
  int32_t id = 0;
  if (isExactly(entity, sketchupClass(SketchupClass::ComponentDefinition))) {
    const auto definition = nativeRef<SUComponentDefinitionRef>(entity);
    if (SUComponentDefinitionGetEntities(definition, &entities) != SU_ERROR_NONE) {
      entities = SU_INVALID;
    }
    const SUEntityRef asEntity = SUComponentDefinitionToEntity(definition);
    tarnInfo = findAttributeDictionary(asEntity, "TarnInfo");
    if (SUEntityGetID(asEntity, &id) != SU_ERROR_NONE) id = 0;
  } else if (isExactly(entity, sketchupClass(SketchupClass::Model))) {
    if (SUModelGetEntities(nativeRef<SUModelRef>(entity), &entities) != SU_ERROR_NONE) {
      entities = SU_INVALID;
    }
  } else {
    raiseRuby(rb_eArgError, "Expected Sketchup::ComponentDefinition or Sketchup::Model");
  }
  if (SUIsInvalid(entities)) return Qnil;
  const EditTransform* transform = findEditTransform(id);
  VALUE meshTemplate = newTemplate();
  gcProtect(meshTemplate);
  try {
    setMeshTemplateId(meshTemplate, id != 0 ? INT2NUM(id) : newUtf8String("Model"));
    FaceCollector collector;
    collector.meshTemplate = &meshTemplateRecord(meshTemplate);
    if (throughRuby) {
      RubyFaceMesh road(call0(entity, "entities"));
      collectFaces(collector, entities, &road, tarnInfo, transform);
    } else {
      collectFaces(collector, entities, nullptr, tarnInfo, transform);
    }
  } catch (...) {
    gcUnprotect(meshTemplate);
    throw;
  }
  gcUnprotect(meshTemplate);
  return meshTemplate;
}

namespace {

// Unprotects the values on every way out.
class ProtectedValues {
 public:
  ~ProtectedValues() {
    for (VALUE value : values_) {
      try {
        gcUnprotect(value);
      } catch (...) {
      }
    }
  }
  void add(VALUE value) {
    values_.reserve(values_.size() + 1);
    gcProtect(value);
    values_.push_back(value);
  }
  void releaseAll() {
    for (VALUE value : values_) gcUnprotect(value);
    values_.clear();
  }

 private:
  std::vector<VALUE> values_;
};

}  // namespace

VALUE parseModelWithWorkers(VALUE model, size_t workers) {
  checkRubyClass(model, sketchupClass(SketchupClass::Model), "Expected Sketchup::Model",
                 rb_eStandardError);
  refreshEditTransforms();
  VALUE definitions = definitionsOf(model);
  const CuttingHosts hosts = findCuttingHosts(definitions);

  std::vector<SUComponentDefinitionRef> workerDefinitions;
  for (long i = 0; i < RARRAY_LEN(definitions); ++i) {
    VALUE definition = rb_ary_entry(definitions, i);
    if (hosts.definitions.count(definition)) continue;
    workerDefinitions.push_back(nativeRef<SUComponentDefinitionRef>(definition));
  }
  ProtectedValues workerTemplates;
  std::vector<VALUE> templateObjects;
  std::vector<MeshTemplateRecord*> templates;
  for (size_t i = 0; i < workerDefinitions.size(); ++i) {
    VALUE meshTemplate = newTemplate();
    workerTemplates.add(meshTemplate);
    templateObjects.push_back(meshTemplate);
    templates.push_back(&meshTemplateRecord(meshTemplate));
  }

  std::vector<WorkerRange> ranges = splitWorkerRanges(workerDefinitions.size(), workers);
  for (WorkerRange& range : ranges) {
    range.model = nativeRef<SUModelRef>(model);
    range.definitions = &workerDefinitions;
    range.templates = &templates;
  }
  ProtectedValues result;
  VALUE hash = rb_hash_new();
  {
    WorkerRun run(ranges);  // waits for the workers on every way out
    run.start();
    result.add(hash);
    for (VALUE definition : hosts.definitions) {
      VALUE built = buildTemplate(definition, true);
      VALUE id = call0(definition, "entityID");
      hashSet(hash, id, built);
    }
    VALUE own = buildTemplate(model, hosts.model);
    hashSet(hash, newUtf8String("Model"), own);
    run.wait();
  }
  for (size_t i = 0; i < templateObjects.size(); ++i) {
    hashSet(hash, templates[i]->id, templateObjects[i]);
  }
  workerTemplates.releaseAll();
  result.releaseAll();
  RB_GC_GUARD(definitions);
  RB_GC_GUARD(model);
  return hash;
}

VALUE tarnParseModel(VALUE, VALUE model) {
  return rubyEntry([&] { return parseModelWithWorkers(model, workerCount()); });
}

VALUE tarnParseDefinition(VALUE, VALUE entity) {
  return rubyEntry([&] {
    refreshEditTransforms();
    VALUE model = Qnil;
    if (isExactly(entity, sketchupClass(SketchupClass::ComponentDefinition))) {
      model = call0(entity, "model");
    } else if (isExactly(entity, sketchupClass(SketchupClass::Model))) {
      model = entity;
    } else {
      raiseRuby(rb_eArgError, "Expected Sketchup::ComponentDefinition or Sketchup::Model");
    }
    VALUE definitions = definitionsOf(model);
    const CuttingHosts hosts = findCuttingHosts(definitions);
    const bool throughRuby = entity == model ? hosts.model : hosts.definitions.count(entity) > 0;
    VALUE built = buildTemplate(entity, throughRuby);
    RB_GC_GUARD(definitions);
    return built;
  });
}

}  // namespace pim
