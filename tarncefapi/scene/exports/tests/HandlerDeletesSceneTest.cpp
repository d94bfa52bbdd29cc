// Exports whose scene change reaches a host handler that deletes the scene: the host's handlers run
// inside the export, on its thread, so the export must not touch the scene afterwards.
#include "ExportTestHelpers.h"

#include "scene/HostEvents.h"

#include "plat/testing/ScopedTempFolder.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace TarnCef::testing {
namespace {

// A host handler that deletes the scene at the first event it is told of.
class SceneDeletingSink : public HostEventSink {
 public:
  explicit SceneDeletingSink(TarnCefScene* scene) : scene_(scene) { setHostEventSink(this); }
  ~SceneDeletingSink() override { setHostEventSink(nullptr); }

  void fireEventList(const std::string& eventName, const std::vector<std::string>& /*args*/,
                     bool /*synchronous*/) override {
    if (!scene_) return;
    firstEvent = eventName;
    deleted = TarnCef_sceneDelete(scene_) != 0;
    scene_ = nullptr;
  }

  std::string firstEvent;
  bool deleted = false;

 private:
  TarnCefScene* scene_;
};

std::string readText(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class SceneHandlerDeletesScene : public SceneExportSceneTest {
 protected:
  void SetUp() override {
    SceneExportSceneTest::SetUp();
    // A light of the scene and a tnmat and a tnopt file written from it.
    newPlugin("/light", "LightRect");
    newPlugin("/SettingsOutput", "SettingsOutput");
    ASSERT_TRUE(TarnCef_sceneSaveTNmat(scene, "/light", tnmat.c_str()));
    ASSERT_TRUE(TarnCef_sceneSaveTNopt(scene, tnopt.c_str()));
    tnmatText = readText(tnmat);
  }

  plat::testing::ScopedTempFolder folder{"exports-handler"};
  const std::string tnmat = folder.file("light.tnmat");
  const std::string tnopt = folder.file("settings.tnopt");
  std::string tnmatText;
};

// Each export gives its result for a scene that its own event deleted: no plugin for the exports
// that return one (the scene and its plugins are gone), the operation's result for the others.
TEST_F(SceneHandlerDeletesScene, TheExportLeavesTheDeletedSceneAlone) {
  const char* json = R"([{"name":"/json","class":"LightSphere"}])";
  const char* lightJson = R"([{"name":"/light","class":"LightRect"}])";
  struct Case {
    const char* name;
    std::function<bool(TarnCefScene*)> call;  // true when the result is the expected one
  };
  const std::vector<Case> cases = {
      {"new plugin",
       [](TarnCefScene* s) { return !TarnCef_sceneNewPlugin(s, "/new", "LightSphere", 0); }},
      {"load JSON", [&](TarnCefScene* s) { return !TarnCef_sceneLoadJSON(s, json, 0, nullptr); }},
      {"update JSON",
       [&](TarnCefScene* s) { return !TarnCef_sceneUpdateJSON(s, lightJson, 0, 0, nullptr); }},
      {"load XML", [&](TarnCefScene* s) { return !TarnCef_sceneLoadXml(s, tnmatText.c_str(), 1); }},
      {"load XML file",
       [&](TarnCefScene* s) { return !TarnCef_sceneLoadXmlFromFile(s, tnmat.c_str()); }},
      {"update XML",
       [&](TarnCefScene* s) { return !TarnCef_sceneUpdateXml(s, tnmatText.c_str()); }},
      {"update XML file",
       [&](TarnCefScene* s) { return !TarnCef_sceneUpdateXmlFromFile(s, tnmat.c_str()); }},
      {"load tnopt", [&](TarnCefScene* s) { return TarnCef_sceneLoadTNopt(s, tnopt.c_str()); }},
      {"rename", [](TarnCefScene* s) { return TarnCef_sceneRenamePlugin(s, "/light", "/lamp"); }},
      {"duplicate",
       [](TarnCefScene* s) {
         auto copy = newString();
         return TarnCef_sceneDuplicatePlugin(s, "/light", "", copy.get()) &&
                textOf(copy) == "/light#1";
       }},
      {"delete plugin", [](TarnCefScene* s) { return TarnCef_sceneDeletePlugin(s, "/light"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = sceneName + "." + c.name;
    TarnCefScene* victim = TarnCef_sceneNew(name.c_str(), 0);
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(TarnCef_sceneNewPlugin(victim, "/light", "LightRect", 0), nullptr);
    ASSERT_NE(TarnCef_sceneNewPlugin(victim, "/SettingsOutput", "SettingsOutput", 0), nullptr);
    SceneDeletingSink handler(victim);
    EXPECT_TRUE(c.call(victim));
    EXPECT_TRUE(handler.deleted) << "first event: " << handler.firstEvent;
    EXPECT_EQ(TarnCef_sceneGet(name.c_str()), nullptr);
  }
}

}  // namespace
}  // namespace TarnCef::testing
