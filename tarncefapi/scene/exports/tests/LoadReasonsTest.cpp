// The loads of the C interface give their main plugin, or null with the reason: in the error string
// of the JSON loads, on the debugger output for the others. A load that read its text is null only
// when its main plugin or its scene went before the call returned; here a handler of the load's own
// event takes them away, on the load's thread, after the read.
#include "ExportTestHelpers.h"

#include "DebugOutputCapture.h"
#include "scene/HostEvents.h"

#include "plat/testing/ScopedTempFolder.h"

#include <fstream>
#include <functional>
#include <string>

namespace TarnCef::testing {
namespace {

// A host handler that, at the first "pluginUpdated", takes the main plugin away from the scene.
class TakingSink : public HostEventSink {
 public:
  TakingSink(TarnCefScene* scene, std::function<void(TarnCefScene*)> take)
      : scene_(scene), take_(std::move(take)) {
    setHostEventSink(this);
  }
  ~TakingSink() override { setHostEventSink(nullptr); }
  TakingSink(const TakingSink&) = delete;
  TakingSink& operator=(const TakingSink&) = delete;

  void fireEventList(const std::string& eventName, const std::vector<std::string>& /*args*/,
                     bool /*synchronous*/) override {
    if (taken || eventName != "pluginUpdated") return;
    taken = true;
    take_(scene_);
  }

  bool taken = false;

 private:
  TarnCefScene* scene_;
  std::function<void(TarnCefScene*)> take_;
};

struct Load {
  const char* name;
  bool json;  // the JSON loads give their reason in the error string
  std::function<TarnCefPlugin*(TarnCefScene*, TarnCefString error)> call;
};

struct Taking {
  const char* name;
  std::function<void(TarnCefScene*)> take;
  const char* reason;  // a part of the reason given
};

TEST(SceneLoadReasons, ALoadWhoseMainPluginWentGivesNullWithTheReason) {
  plat::testing::ScopedTempFolder folder{"load-reasons"};
  const std::string tnmat = folder.file("light.tnmat");
  const char* xml = nullptr;
  std::string xmlText;
  {
    TarnCefScene* source = TarnCef_sceneNew("SceneLoadReasons.source", 0);
    ASSERT_NE(TarnCef_sceneNewPlugin(source, "/light", "LightRect", 0), nullptr);
    ASSERT_TRUE(TarnCef_sceneSaveTNmat(source, "/light", tnmat.c_str()));
    TarnCef_sceneDelete(source);
    std::ifstream in(tnmat, std::ios::binary);
    xmlText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    xml = xmlText.c_str();
  }
  const char* json = R"({"name":"/light","class":"LightRect"})";
  const Load loads[] = {
      {"TarnCef_sceneLoadJSON", true,
       [&](TarnCefScene* s, TarnCefString e) { return TarnCef_sceneLoadJSON(s, json, 0, e); }},
      {"TarnCef_sceneUpdateJSON", true,
       [&](TarnCefScene* s, TarnCefString e) { return TarnCef_sceneUpdateJSON(s, json, 1, 0, e); }},
      {"TarnCef_sceneLoadXml", false,
       [&](TarnCefScene* s, TarnCefString) { return TarnCef_sceneLoadXml(s, xml, 1); }},
      {"TarnCef_sceneLoadXmlFromFile", false,
       [&](TarnCefScene* s, TarnCefString) {
         return TarnCef_sceneLoadXmlFromFile(s, tnmat.c_str());
       }},
      {"TarnCef_sceneUpdateXml", false,
       [&](TarnCefScene* s, TarnCefString) { return TarnCef_sceneUpdateXml(s, xml); }},
      {"TarnCef_sceneUpdateXmlFromFile", false,
       [&](TarnCefScene* s, TarnCefString) {
         return TarnCef_sceneUpdateXmlFromFile(s, tnmat.c_str());
       }},
  };
  const Taking takings[] = {
      {"the main plugin deleted", [](TarnCefScene* s) { TarnCef_sceneDeletePlugin(s, "/light"); },
       "the plugin /light left the scene before its load returned"},
      {"the scene cleared", [](TarnCefScene* s) { TarnCef_sceneClear(s); },
       "the plugin /light left the scene before its load returned"},
      {"the scene deleted", [](TarnCefScene* s) { TarnCef_sceneDelete(s); },
       "the scene was deleted before the load of /light returned"},
  };
  for (const Taking& taking : takings) {
    for (const Load& load : loads) {
      SCOPED_TRACE(std::string(load.name) + ", " + taking.name);
      TarnCefScene* scene = TarnCef_sceneNew("SceneLoadReasons.scene", 0);
      ASSERT_NE(scene, nullptr);
      OwnedString error = newString();
      DebugOutputCapture output;
      TakingSink sink(scene, taking.take);
      EXPECT_EQ(load.call(scene, error.get()), nullptr);
      EXPECT_TRUE(sink.taken);
      if (load.json) {
        EXPECT_EQ(textOf(error), taking.reason);
      } else {
        EXPECT_EQ(output.count(std::string(load.name) + ": " + taking.reason), 1u) << output.text();
      }
      TarnCef_sceneDelete(TarnCef_sceneGet("SceneLoadReasons.scene"));
    }
  }
}

// Without a handler in the way, each load gives the plugin the scene holds, and a JSON load that
// read nothing says why.
TEST(SceneLoadReasons, ALoadGivesThePluginTheSceneHolds) {
  TarnCefScene* scene = TarnCef_sceneNew("SceneLoadReasons.plain", 0);
  ASSERT_NE(scene, nullptr);
  OwnedString error = newString();
  TarnCefPlugin* loaded =
      TarnCef_sceneLoadJSON(scene, R"({"name":"/light","class":"LightRect"})", 0, error.get());
  EXPECT_EQ(loaded, TarnCef_sceneGetPlugin(scene, "/light"));
  EXPECT_EQ(textOf(error), "");
  EXPECT_EQ(TarnCef_sceneLoadJSON(scene, "[]", 0, error.get()), nullptr);
  EXPECT_EQ(textOf(error), "Failed to parse json, the list holds no plugin object");
  TarnCef_sceneDelete(scene);
}

}  // namespace
}  // namespace TarnCef::testing
