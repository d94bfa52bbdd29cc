// Plugin JSON read into two scenes from two threads at once: every read has its own helper scene,
// so the results are those of reading on one thread.
#include "scene/Scene.h"

#include "RecordingHostEvents.h"

#include <gtest/gtest.h>

#include <thread>

namespace TarnCef {
namespace {

// Plugins with children, references among them, texture frames and a name clash with the scene's
// own plugin; the ZEMKOR colour is given, so nothing random enters the result.
const char* const input = R"j([
    {"name":"/Mat","class":"MtlSingleBRDF","params":{"brdf":"/Mat/TarnBRDF"}},
    {"name":"/Mat/TarnBRDF","class":"BRDFTarnMtl","params":{"bump_map":"/Tex","diffuse":"Color(1, 0, 0)"},
     "userData":{"linear_workflow":"1"}},
    {"name":"/Tex","class":"TexBitmap","params":{"file":"C:\\maps\\t.png"}},
    {"name":"/Coat","class":"MtlZEMKOR","params":{"coat_mtls":"List(/Mat,/Tex)","material_id_color":"Color(0, 1, 0)"}}])j";

const char* const update = R"j({"name":"/Tex","class":"TexBitmap","params":{"gamma":"2.2"}})j";

struct Result {
  bool loaded = false;
  bool updated = false;
  std::string mainName;
  std::string json;

  bool operator==(const Result& other) const {
    return loaded == other.loaded && updated == other.updated && mainName == other.mainName &&
           json == other.json;
  }
};

// One round: a scene holding its own /Mat, the input read into it, then an update.
Result readOnce(Scene& scene) {
  scene.clear();
  scene.newPlugin("MtlSingleBRDF", "/Mat", "material", false);
  Result result;
  std::string ignored;
  result.loaded = scene.loadJson(input, result.mainName, false, true);
  result.updated = scene.updateJson(update, ignored, false, false, true);
  scene.getPluginsJson(result.json);
  return result;
}

TEST(SceneJsonLoadStress, TwoThreadsReadIntoTwoScenes) {
  testing::ScopedRecordingHostEvents events;
  SceneRef reference{new Scene("reference")};
  const Result expected = readOnce(*reference);
  ASSERT_TRUE(expected.loaded && expected.updated);
  ASSERT_EQ(expected.mainName, "/Coat");
  ASSERT_NE(expected.json.find("\"/Mat#1/TarnBRDF\":"), std::string::npos);

  constexpr int rounds = 1000;
  const auto worker = [&](const char* name, int& mismatches) {
    SceneRef scene{new Scene(name)};
    for (int i = 0; i < rounds; ++i) {
      if (!(readOnce(*scene) == expected)) ++mismatches;
    }
  };
  int mismatchesA = 0;
  int mismatchesB = 0;
  std::thread a(worker, "a", std::ref(mismatchesA));
  std::thread b(worker, "b", std::ref(mismatchesB));
  a.join();
  b.join();
  EXPECT_EQ(mismatchesA, 0);
  EXPECT_EQ(mismatchesB, 0);
  EXPECT_TRUE(events.renames.renames().empty());
  EXPECT_EQ(events.sink.eventsNamed("pluginUpdated").size(), 2u * (2 * rounds + 1));
}

}  // namespace
}  // namespace TarnCef
