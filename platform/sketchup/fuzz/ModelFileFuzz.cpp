// Fuzzer of the stand-in's model reader: any text gives a model or a refusal with a reason (what
// SUStandInModelLoad answers as SU_ERROR_SERIALIZATION), never a crash, a hang or a read outside
// the input; and a model read holds together as the C API relies on it: every reference points
// into the model, every triangle corner into its face's loop vertices, every loop vertex has its
// texture coordinates and its edge, every picture its bytes, and no id is given twice.
#include "SketchupModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace sketchup;

// Larger texts only take longer; the reader is linear in its text.
constexpr size_t kMaxInput = 64 * 1024;

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

class ModelCheck {
 public:
  explicit ModelCheck(const Model& model) : model_(model) {
    for (const auto& layer : model.layers) layers_.insert(layer.get());
    for (const auto& material : model.materials) {
      materials_.insert(material.get());
      entity(*material);
      if (material->texture) picture(material->texture->picture);
    }
    for (const auto& definition : model.definitions) definitions_.insert(definition.get());
  }

  void run() {
    check(!model_.layers.empty());
    for (const auto& definition : model_.definitions) {
      entity(*definition);
      check(definition->model == &model_);
      for (const ComponentInstance* instance : definition->instances)
        check(instance->definition == definition.get());
      entities(definition->entities, definition.get());
    }
    entities(model_.entities, nullptr);
    for (const ComponentInstance* open : model_.activePath) check(instances_.count(open) == 1);
  }

 private:
  void entity(const Entity& e) { check(e.id > 0 && ids_.insert(e.id).second); }

  void drawingElement(const DrawingElement& e) {
    entity(e);
    check(e.layer == nullptr || layers_.count(e.layer) == 1);
  }

  static void picture(const Picture& p) {
    check(p.bitsPerPixel == 24 || p.bitsPerPixel == 32);
    check(p.pixels.size() == p.width * p.height * p.bitsPerPixel / 8);
  }

  void loop(const Loop& l) {
    check(l.vertices.size() >= 3 && l.uses.size() == l.vertices.size() &&
          l.edges.size() == l.vertices.size());
    for (size_t i = 0; i < l.uses.size(); ++i) {
      check(l.uses[i].loop == &l && l.uses[i].index == i && l.uses[i].edge == l.edges[i].get());
      drawingElement(*l.edges[i]);
    }
  }

  void entities(const Entities& all, const ComponentDefinition* owner) {
    for (const auto& face : all.faces) {
      drawingElement(*face);
      check(face->front == nullptr || materials_.count(face->front) == 1);
      check(face->back == nullptr || materials_.count(face->back) == 1);
      loop(face->outer);
      for (const auto& inner : face->inner) loop(*inner);
      const size_t vertices = faceVertices(*face).size();
      check(face->triangles.size() % 3 == 0);
      for (size_t corner : face->triangles) check(corner < vertices);
      check(face->frontStq.size() == vertices && face->backStq.size() == vertices);
    }
    for (const auto& instance : all.instances) {
      drawingElement(*instance);
      check(definitions_.count(instance->definition) == 1 && instance->parent == owner);
      instances_.insert(instance.get());
    }
    for (const auto& image : all.images) {
      drawingElement(*image);
      picture(image->picture);
    }
  }

  const Model& model_;
  std::set<const Layer*> layers_;
  std::set<const Material*> materials_;
  std::set<const ComponentDefinition*> definitions_;
  std::set<const ComponentInstance*> instances_;
  std::set<int32_t> ids_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::unique_ptr<Model> model = readModelText(text, "fuzz.json", error);
  if (!model) {
    check(!error.empty());  // a refusal always says why
    return 0;
  }
  check(error.empty() && model->path == "fuzz.json");
  ModelCheck(*model).run();
  return 0;
}
