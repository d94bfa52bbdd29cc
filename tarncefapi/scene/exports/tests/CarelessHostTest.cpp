// A careless host on one thread: every JSON mistake a host can make, plugins given with the wrong
// scene or after they left it, names that are not UTF-8 or very long, and the documented walks over
// iterators whose scene was cleared or deleted under them. Each call keeps the header's word: a
// failure is its failure value (with the reason where the header promises one), never a write to
// another plugin, and every walk ends.
#include "DebugOutputCapture.h"
#include "ExportTestHelpers.h"

#include <string>
#include <vector>

namespace TarnCef::testing {
namespace {

using CarelessHost = SceneExportSceneTest;

// Every load of a text that reads no plugin says why in the error string, in one line without a
// line end; a load that reads one leaves the error string as it was.
TEST_F(CarelessHost, EveryJsonLoadThatReadsNoPluginSaysWhy) {
  struct Case {
    const char* name;
    std::string json;
    bool loads;
  };
  const std::string deep(100000, '[');
  const Case cases[] = {
      {"empty text", "", false},
      {"blanks", " \n\t ", false},
      {"null", "null", false},
      {"a number", "5", false},
      {"a string", "\"/a\"", false},
      {"true", "true", false},
      {"empty object", "{}", false},
      {"empty list", "[]", false},
      {"list of an empty object", "[{}]", false},
      {"list of a number", "[1]", false},
      {"list of a list", "[[]]", false},
      {"name only", R"({"name": "/a"})", false},
      {"class only", R"({"class": "BRDFDiffuse"})", false},
      {"name a number", R"({"name": 5, "class": "BRDFDiffuse"})", false},
      {"class a list", R"({"name": "/a", "class": []})", false},
      {"empty name", R"({"name": "", "class": "BRDFDiffuse"})", false},
      {"unknown class", R"({"name": "/a", "class": "Nope"})", false},
      {"name not UTF-8", "{\"name\": \"/\xff\", \"class\": \"BRDFDiffuse\"}", false},
      {"truncated", R"({"name": "/a", "class": "BRDF)", false},
      {"unclosed list", R"([{"name": "/a", "class": "BRDFDiffuse"})", false},
      {"nested too deeply", deep, false},
      {"number beyond a double", R"({"name": "/a", "class": "BRDFDiffuse", "version": 1e999})",
       false},
      {"version too new", R"({"name": "/a", "class": "BRDFDiffuse", "version": 9})", false},
      {"lone surrogate", R"({"name": "/\ud800", "class": "BRDFDiffuse"})", false},
      {"control character in a string", "{\"name\": \"/a\x01\", \"class\": \"BRDFDiffuse\"}",
       false},
      {"a plain plugin", R"({"name": "/ok", "class": "BRDFDiffuse"})", true},
      {"a list of one", R"([{"name": "/ok2", "class": "BRDFDiffuse"}])", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool update : {false, true}) {
      SCOPED_TRACE(update ? "sceneUpdateJSON" : "sceneLoadJSON");
      auto error = newString("untouched");
      TarnCefPlugin* read = update
                                ? TarnCef_sceneUpdateJSON(scene, c.json.c_str(), 1, 0, error.get())
                                : TarnCef_sceneLoadJSON(scene, c.json.c_str(), 0, error.get());
      const std::string text = textOf(error);
      if (c.loads) {
        EXPECT_NE(read, nullptr);
        EXPECT_EQ(text, "untouched");
        continue;
      }
      EXPECT_EQ(read, nullptr);
      EXPECT_NE(text, "untouched");
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
      // A failed load with no error string given fails the same way.
      EXPECT_EQ(update ? TarnCef_sceneUpdateJSON(scene, c.json.c_str(), 1, 0, nullptr)
                       : TarnCef_sceneLoadJSON(scene, c.json.c_str(), 0, nullptr),
                nullptr);
    }
  }
}

// A write through a scene names its plugin by the pointer: a plugin of another scene, or one that
// left this scene (kept alive by a parameter iterator) while another took its name, is refused,
// and the plugin that holds the name now keeps its values.
TEST_F(CarelessHost, AWriteNeverReachesAPluginTheHostDidNotName) {
  TarnCefScene* other = TarnCef_sceneNew((sceneName + ".other").c_str(), 0);
  ASSERT_NE(other, nullptr);
  TarnCefPlugin* ofOther = TarnCef_sceneNewPlugin(other, "/a", "BRDFDiffuse", 0);
  ASSERT_NE(ofOther, nullptr);

  TarnCefPlugin* left = newPlugin("/b", "BRDFDiffuse");
  OwnedParamIterator keepsItAlive(TarnCef_pluginBeginParams(scene, left));
  ASSERT_NE(keepsItAlive, nullptr);
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, "/b"));
  TarnCefPlugin* newcomer = newPlugin("/b", "BRDFDiffuse");
  TarnCefPlugin* mine = newPlugin("/a", "BRDFDiffuse");

  const std::pair<const char*, TarnCefPlugin*> strangers[] = {
      {"a plugin of another scene", ofOther},
      {"a plugin that left the scene", left},
  };
  for (const auto& [kind, stranger] : strangers) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(TarnCef_pluginSetParam(scene, stranger, "roughness", "0.75"));
    EXPECT_FALSE(TarnCef_pluginSetUserData(scene, stranger, "note", "stranger"));
  }
  auto text = newString("none");
  for (TarnCefPlugin* untouched : {mine, newcomer}) {
    EXPECT_TRUE(TarnCef_pluginGetParam(untouched, "roughness", text.get()));
    EXPECT_NE(textOf(text), "0.75") << pluginName(untouched);
    EXPECT_FALSE(TarnCef_pluginGetUserData(untouched, "note", text.get())) << pluginName(untouched);
  }
  // The right pair still writes.
  EXPECT_TRUE(TarnCef_pluginSetParam(other, ofOther, "roughness", "0.75"));
  EXPECT_TRUE(TarnCef_pluginGetParam(ofOther, "roughness", text.get()));
  EXPECT_EQ(textOf(text), "0.75");
  keepsItAlive.reset();
  EXPECT_TRUE(TarnCef_sceneDelete(other));
}

// A plugin name that is not UTF-8 makes, renames and proposes nothing, and says why on the
// debugger output; a very long name works like a short one.
TEST_F(CarelessHost, NamesThatAreNotUtf8OrVeryLong) {
  newPlugin("/kept", "BRDFDiffuse");
  const char* notUtf8[] = {"/\xff", "/a\xc3", "/\xed\xa0\x80", "/\xc0\xaf"};
  for (const char* name : notUtf8) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    DebugOutputCapture output;
    auto out = newString("kept");
    EXPECT_EQ(TarnCef_sceneNewPlugin(scene, name, "BRDFDiffuse", 0), nullptr);
    EXPECT_FALSE(TarnCef_sceneRenamePlugin(scene, "/kept", name));
    EXPECT_FALSE(TarnCef_sceneGetUniqueName(scene, name, out.get()));
    EXPECT_FALSE(TarnCef_sceneDuplicatePlugin(scene, "/kept", name, out.get()));
    EXPECT_EQ(textOf(out), "kept");
    EXPECT_GE(output.count("UTF-8"), 4u) << output.text();
  }
  EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/kept"), nullptr);

  const std::string longName = "/" + std::string(1 << 20, 'n');
  TarnCefPlugin* plugin = newPlugin(longName.c_str(), "BRDFDiffuse");
  EXPECT_EQ(pluginName(plugin), longName);
  auto unique = newString();
  ASSERT_TRUE(TarnCef_sceneGetUniqueName(scene, longName.c_str(), unique.get()));
  EXPECT_EQ(textOf(unique), longName + "#1");
  EXPECT_TRUE(TarnCef_pluginSetUserData(scene, plugin, longName.c_str(), longName.c_str()));
  auto json = newString();
  EXPECT_TRUE(TarnCef_pluginGetJSON(plugin, json.get()));
  ASSERT_TRUE(TarnCef_sceneDeletePlugin(scene, longName.c_str()));
  auto error = newString();
  EXPECT_NE(TarnCef_sceneLoadJSON(scene, TarnCef_stringCStr(json.get()), 0, error.get()), nullptr)
      << textOf(error);
  EXPECT_TRUE(TarnCef_pluginGetUserData(TarnCef_sceneGetPlugin(scene, longName.c_str()),
                                        longName.c_str(), json.get()));
  EXPECT_EQ(textOf(json), longName);
}

// The documented walk (while not IsEqual: Deref, Next) over a scene the walking thread clears or
// deletes, and over a plugin it deletes, at each point of the walk: it ends, and meets no plugin
// after the clear or the deletion of the scene, whose plugins are refused from then on (the
// iterators keep it in memory until they are deleted).
TEST_F(CarelessHost, TheDocumentedWalkEndsWhenItsSceneIsClearedOrDeleted) {
  enum class Change { ClearScene, DeleteScene, DeleteWalkedPlugin };
  const std::pair<const char*, Change> changes[] = {{"scene cleared", Change::ClearScene},
                                                    {"scene deleted", Change::DeleteScene},
                                                    {"plugin deleted", Change::DeleteWalkedPlugin}};
  for (const auto& [changeName, change] : changes) {
    for (int at = 0; at < 4; ++at) {
      SCOPED_TRACE(std::string(changeName) + " at step " + std::to_string(at));
      const std::string name = sceneName + ".walk";
      TarnCefScene* walked = TarnCef_sceneNew(name.c_str(), 0);
      ASSERT_NE(walked, nullptr);
      for (const char* plugin : {"/a", "/b", "/c"})
        ASSERT_NE(TarnCef_sceneNewPlugin(walked, plugin, "BRDFDiffuse", 0), nullptr);
      TarnCefPlugin* first = TarnCef_sceneGetPlugin(walked, "/a");
      OwnedSceneIterator it(TarnCef_sceneBegin(walked));
      OwnedSceneIterator end(TarnCef_sceneEnd(walked));
      OwnedParamIterator params(TarnCef_pluginBeginParams(walked, first));
      OwnedParamIterator paramsEnd(TarnCef_pluginEndParams(walked, first));
      int steps = 0;
      int metAfterChange = 0;
      bool changed = false;
      for (; !TarnCef_sceneIteratorIsEqual(it.get(), end.get()) && steps < 100;
           ++steps, TarnCef_sceneIteratorNext(it.get())) {
        if (steps == at) {
          changed = true;
          if (change == Change::ClearScene) TarnCef_sceneClear(walked);
          if (change == Change::DeleteScene) {
            ASSERT_TRUE(TarnCef_sceneDelete(walked));
          }
          if (change == Change::DeleteWalkedPlugin) {
            TarnCefPlugin* here = TarnCef_sceneIteratorDeref(it.get());
            if (here) TarnCef_sceneDeletePlugin(walked, pluginName(here).c_str());
          }
        }
        TarnCefPlugin* met = TarnCef_sceneIteratorDeref(it.get());
        if (changed && met && change != Change::DeleteWalkedPlugin) ++metAfterChange;
      }
      EXPECT_LT(steps, 100) << "the walk did not end";
      EXPECT_EQ(metAfterChange, 0) << "the walk met plugins after its scene was emptied or deleted";
      if (change == Change::DeleteScene && changed) {
        // A plugin of a deleted scene is no plugin of the host's any more, though the iterators
        // keep the scene in memory.
        auto text = newString("refused");
        EXPECT_EQ(textOf(TarnCef_pluginGetName(first, text.get())), "refused");
        EXPECT_FALSE(TarnCef_pluginSetParam(walked, first, "roughness", "0.5"));
      }
      int paramSteps = 0;
      for (; !TarnCef_paramIteratorIsEqual(params.get(), paramsEnd.get()) && paramSteps < 1000;
           ++paramSteps, TarnCef_paramIteratorNext(params.get())) {
      }
      EXPECT_LT(paramSteps, 1000) << "the parameter walk did not end";
      it.reset();
      end.reset();
      params.reset();
      paramsEnd.reset();
      if (TarnCefScene* left = TarnCef_sceneGet(name.c_str())) TarnCef_sceneDelete(left);
    }
  }
}

}  // namespace
}  // namespace TarnCef::testing
