// Fuzzer of the plugin JSON reader: any text loads (create mode) or is refused, never crashes,
// leaks, hangs or reads outside the input; a refused load or update leaves the scene as it was;
// after either the scene stays whole: its JSON of all plugins is a JSON object whose every member
// is a plugin the scene gives by that name. The metadata of the scene tests lies beside the
// program.
#include "scene/Scene.h"

#include "scene/PluginJsonWriter.h"

#include <picojson.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// Larger texts only take longer; the nesting the reader allows is bounded by the reader itself.
constexpr size_t kMaxInput = 64 * 1024;

void check(bool ok) {
  if (!ok) std::abort();
}

// The scene's JSON of all plugins, checked to be an object of the scene's plugins.
std::string checkedSceneJson(TarnCef::Scene& scene) {
  std::string json;
  scene.getPluginsJson(json);
  picojson::value parsed;
  check(picojson::parse(parsed, json).empty() && parsed.is<picojson::object>());
  for (const auto& [name, plugin] : parsed.get<picojson::object>()) {
    std::string one;
    check(plugin.is<picojson::object>() && scene.getPluginJson(name, one));
  }
  return json;
}

struct SceneRef {
  TarnCef::Scene* scene;
  explicit SceneRef(TarnCef::Scene* made) : scene(made) { scene->addRef(); }
  ~SceneRef() { scene->release(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  SceneRef held(new TarnCef::Scene("fuzz"));
  TarnCef::Scene& scene = *held.scene;

  std::string mainName;
  if (!scene.loadJson(text, mainName, false, false)) {
    check(checkedSceneJson(scene) == "{}");  // a refused load changed the scene
    // Update mode on the empty scene, creating what is missing.
    if (!scene.updateJson(text, mainName, true, false, false))
      check(checkedSceneJson(scene) == "{}");
    checkedSceneJson(scene);
    return 0;
  }
  const std::string loaded = checkedSceneJson(scene);
  // The main plugin as the writer gives it with everything it references reads back into an empty
  // scene as the same plugins.
  std::map<std::string, std::string> objects;
  TarnCef::getPluginFullJson(scene, mainName, objects);
  std::string full;
  if (TarnCef::getPluginFullJsonString(scene, mainName, full)) {
    SceneRef copyHeld(new TarnCef::Scene("copy"));
    std::string copyMain;
    check(copyHeld.scene->loadJson(full, copyMain, false, false));
    for (const auto& [name, object] : objects) {
      std::string copied;
      check(copyHeld.scene->getPluginJson(name, copied) && copied == object);
    }
  }
  // Read again over what is there: the update merge, without and then with creating.
  if (!scene.updateJson(text, mainName, false, true, false))
    check(checkedSceneJson(scene) == loaded);
  scene.updateJson(text, mainName, true, false, false);
  checkedSceneJson(scene);
  // And once more in create mode: the clashing names get new ones.
  scene.loadJson(text, mainName, true, false);
  checkedSceneJson(scene);
  return 0;
}
