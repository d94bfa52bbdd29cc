// The index of referrers a container keeps beside its links (references, and texture-frame
// parameters that hold a name): after every way a link can change, it answers for every name
// exactly the plugins that a walk over the whole scene finds naming it or a child of it.
#include "scene/Scene.h"

#include "AssetTestFiles.h"
#include "SceneTestHelpers.h"
#include "scene/PluginReferences.h"
#include "scene/TexFrames.h"
#include "scene/ValueText.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::assetXml;
using testing::parameterXml;
using testing::putParam;
using testing::tnmatXml;

// Calls visit(value, description) for every link of the record that the index keeps, told key by
// key from the metadata: its reference entries, and its parameters with a texture-frame handler
// that hold a name other than the record's own frame ("<record>/<key>", which follows the record by
// name).
template <typename Visit>
void forEachLinkByKey(const Plugin& reading, const CriticalSectionLock& held, Visit visit) {
  forEachReferenceEntry(reading, reading.params(held), visit);
  forEachReferenceEntry(reading, reading.userData(held), visit);
  for (const auto& [key, value] : reading.params(held)) {
    const ParamInfo* meta = getPluginMeta(reading.className(), key);
    if (!meta || meta->isPluginReference || value.find('/') == std::string::npos) continue;
    if (value == reading.name() + "/" + key) continue;
    if (meta->handler == "ColorTexFrameHandler" || meta->handler == "FloatTexFrameHandler")
      visit(value, *meta);
  }
}

// The names the records of the container give in their links (list items one by one),
// with each name's parents ("/a" for "/a/b"), and the container's own names.
std::set<std::string> namesToAsk(PluginContainer& container, const CriticalSectionLock& held) {
  std::set<std::string> names;
  auto addWithParents = [&](const std::string& name) {
    for (size_t slash = name.find('/', 1); slash != std::string::npos;
         slash = name.find('/', slash + 1))
      names.insert(name.substr(0, slash));
    names.insert(name);
  };
  for (const auto& [key, record] : container.plugins(held)) {
    addWithParents(key);
    const Plugin& reading = *record;
    auto visit = [&](const std::string& value, const ParamInfo& meta) {
      std::vector<std::string> items{value};
      if (meta.isList) {
        items.clear();
        parseListValue(value, items);
      }
      for (const auto& item : items) {
        if (!item.empty()) addWithParents(item);
      }
    };
    forEachLinkByKey(reading, held, visit);
  }
  return names;
}

// The records whose links name the name or lie below it, by a walk over every record.
std::set<Plugin*> referrersByWalk(PluginContainer& container, const CriticalSectionLock& held,
                                  const std::string& name) {
  std::set<Plugin*> found;
  for (const auto& [key, record] : container.plugins(held)) {
    const Plugin& reading = *record;
    auto visit = [&](const std::string& value, const ParamInfo& meta) {
      std::vector<std::string> items{value};
      if (meta.isList) {
        items.clear();
        parseListValue(value, items);
      }
      for (const auto& item : items) {
        if (!item.empty() && (item == name || item.compare(0, name.size() + 1, name + "/") == 0))
          found.insert(record.get());
      }
    };
    forEachLinkByKey(reading, held, visit);
  }
  return found;
}

// The index's answer for every name the scene gives equals the walk's.
void expectIndexAgreesWithWalk(PluginContainer& container, const std::string& step) {
  CriticalSectionLock held(container.criticalSection());
  for (const auto& name : namesToAsk(container, held)) {
    std::vector<Plugin*> listed;
    container.referrersOf(held, name, listed);
    const std::set<Plugin*> indexed(listed.begin(), listed.end());
    EXPECT_EQ(indexed.size(), listed.size()) << step << ": " << name << " listed once each";
    EXPECT_EQ(indexed, referrersByWalk(container, held, name)) << step << ": " << name;
  }
}

TEST(SceneReferrerIndex, AgreesWithAWalkAfterEveryWayReferencesChange) {
  SceneRef scene(new Scene("referrers"));
  std::string made;
  const struct {
    const char* step;
    std::function<void(Scene&)> change;
  } steps[] = {
      {"plugins made and values set",
       [&](Scene& s) {
         s.newPlugin("BRDFTarnMtl", "/b1", "brdf", false);
         s.newPlugin("BRDFTarnMtl", "/b2", "brdf", false);
         s.newPlugin("BRDFTarnMtl", "/b2/inner", "brdf", false);
         s.newPlugin("MtlSingleBRDF", "/m1", "material", false);
         s.newPlugin("MtlSingleBRDF", "/m2", "material", false);
         s.newPlugin("MtlZEMKOR", "/z", "material", false);
         ASSERT_TRUE(s.setParam("/m1", "brdf", "/b1"));
         ASSERT_TRUE(s.setParam("/m2", "brdf", "/b2/inner"));
         ASSERT_TRUE(s.setParam("/z", "coat_mtls", "List(/m1,/m2,/m1)"));
         ASSERT_TRUE(s.setParam("/z", "base_mtl", "/nowhere/below"));
         ASSERT_TRUE(s.setParam("/z", "brdfs", "List()"));
       }},
      {"a value set again", [](Scene& s) { ASSERT_TRUE(s.setParam("/m1", "brdf", "/b2")); }},
      {"many plugins giving one name",
       [](Scene& s) {
         for (int i = 0; i < 12; ++i) {
           const std::string name = "/many" + std::to_string(i);
           ASSERT_NE(s.newPlugin("MtlSingleBRDF", name, "material", false), nullptr);
           ASSERT_TRUE(s.setParam(name, "brdf", "/b1"));
         }
       }},
      {"some of the many deleted or pointed elsewhere",
       [](Scene& s) {
         for (int i = 0; i < 12; i += 2)
           ASSERT_TRUE(s.deletePlugin("/many" + std::to_string(i), false, true, true));
         ASSERT_TRUE(s.setParam("/many1", "brdf", "/b2"));
       }},
      {"a value set while the map handed out before it is still written",
       [](Scene& s) {
         CriticalSectionLock held(s.criticalSection());
         TextMap& params = s.getPlugin("/m2")->params(held);
         ASSERT_TRUE(s.setParam("/m2", "brdf", "/b2"));
         params["brdf"] = "/b1";
       }},
      {"typed setters and a raw write",
       [](Scene& s) {
         ASSERT_TRUE(s.getPlugin("/z")->setList("brdfs", {"/b1", "/b2/inner"}, false));
         ASSERT_TRUE(s.getPlugin("/m2")->setString("brdf", "/b1", false));
         putParam(*s.getPlugin("/m1"), "brdf", "/z");
       }},
      {"a parameter moved to the user data and removed",
       [](Scene& s) {
         ASSERT_TRUE(s.getPlugin("/z")->moveParamToUserData("brdfs", "brdfs", false));
         s.getPlugin("/m2")->removeParam("brdf");
       }},
      {"a referred plugin deleted",
       [](Scene& s) { ASSERT_TRUE(s.deletePlugin("/m1", false, true, true)); }},
      {"a referred plugin with children renamed",
       [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/b2", "/a2", false)); }},
      {"a plugin duplicated with what it depends on",
       [&](Scene& s) { ASSERT_TRUE(s.duplicatePlugin("/z", "/z2", made, false)); }},
      {"plugin JSON loaded beside them",
       [&](Scene& s) {
         ASSERT_TRUE(s.loadJson(
             R"j([{"name":"/j","class":"MtlSingleBRDF","params":{"brdf":"/a2/inner"}},
                  {"name":"/z","class":"MtlZEMKOR","params":{"coat_mtls":"List(/j,/z)"}}])j",
             made, false, false))
             << made;
       }},
      {"plugin JSON updating a plugin in place",
       [&](Scene& s) {
         ASSERT_TRUE(
             s.updateJson(R"j({"name":"/j","class":"MtlSingleBRDF","params":{"brdf":"/b1"}})j",
                          made, false, false, false))
             << made;
       }},
      {"a tnmat read",
       [&](Scene& s) {
         ASSERT_TRUE(s.loadXml(
             tnmatXml(assetXml("MtlSingleBRDF", "/x", parameterXml("brdf", "plugin", "/j")) +
                      assetXml("BRDFTarnMtl", "/x/b", "")),
             made, false));
       }},
      {"every brdf deleted by type", [](Scene& s) { s.deleteByType("brdf", false); }},
      {"a name deleted by type made again and named anew",
       [](Scene& s) {
         ASSERT_NE(s.newPlugin("BRDFTarnMtl", "/b1", "brdf", false), nullptr);
         ASSERT_NE(s.newPlugin("MtlSingleBRDF", "/n", "material", false), nullptr);
         ASSERT_TRUE(s.setParam("/n", "brdf", "/b1"));
       }},
      {"purged by names, one referred to and one not",
       [](Scene& s) {
         ASSERT_NE(s.newPlugin("BRDFTarnMtl", "/free", "brdf", false), nullptr);
         ASSERT_TRUE(s.purgeByNames({"/b1", "/free"}, false));
         ASSERT_TRUE(s.hasPlugin("/b1"));
         ASSERT_FALSE(s.hasPlugin("/free"));
       }},
      {"the name made again deleted",
       [](Scene& s) {
         ASSERT_TRUE(s.deletePlugin("/b1", false, true, true));
         ASSERT_EQ(testing::paramOf(s, "/n", "brdf"), "");
       }},
      {"the scene cleared, then filled from JSON",
       [&](Scene& s) {
         s.clear();
         ASSERT_TRUE(s.loadJson(
             R"j([{"name":"/t","class":"BRDFTarnMtl"},
                  {"name":"/u","class":"MtlSingleBRDF","params":{"brdf":"/t"}}])j",
             made, false, false))
             << made;
       }},
      {"the last referrer's target deleted",
       [](Scene& s) { ASSERT_TRUE(s.deletePlugin("/t", false, true, true)); }},
      // A BRDF's links to its own frames ("/f/TarnBRDF/diffuse") are left out; one that names
      // another plugin is kept, and a link turns from one to the other as names change.
      {"a material made with its BRDF and texture frames",
       [&](Scene& s) {
         ASSERT_TRUE(s.createPlugin("MtlSingleBRDF", "/f", made, false, false, false));
         ASSERT_EQ(testing::paramOf(s, "/f/TarnBRDF", "diffuse"), "/f/TarnBRDF/diffuse");
       }},
      {"a frame renamed away from its BRDF",
       [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/f/TarnBRDF/diffuse", "/tex", false)); }},
      {"the frame renamed back below its BRDF",
       [](Scene& s) { ASSERT_TRUE(s.renamePlugin("/tex", "/f/TarnBRDF/diffuse", false)); }},
      {"the BRDF renamed onto the name its link to another frame gives",
       [](Scene& s) {
         putParam(*s.getPlugin("/f/TarnBRDF"), "diffuse", "/g/diffuse");
         ASSERT_TRUE(s.renamePlugin("/f/TarnBRDF", "/g", false));
         ASSERT_EQ(testing::paramOf(s, "/g", "diffuse"), "/g/diffuse");
       }},
      {"the material's parent renamed with everything below",
       [](Scene& s) {
         ASSERT_TRUE(s.renamePlugin("/f", "/h/f", false));
         ASSERT_TRUE(s.renamePlugin("/g", "/h/f/TarnBRDF", false));
         ASSERT_TRUE(s.renamePlugin("/h", "/k", false));
         ASSERT_EQ(testing::paramOf(s, "/k/f/TarnBRDF", "diffuse"), "/k/f/TarnBRDF/diffuse");
       }},
      {"a frame deleted: its BRDF's link cleared",
       [](Scene& s) {
         ASSERT_TRUE(s.deletePlugin("/k/f/TarnBRDF/diffuse", false, true, true));
         ASSERT_EQ(testing::paramOf(s, "/k/f/TarnBRDF", "diffuse"), "");
       }},
      {"the BRDF deleted with its frames",
       [](Scene& s) {
         ASSERT_TRUE(s.deletePlugin("/k/f/TarnBRDF", false, true, true));
         ASSERT_EQ(testing::paramOf(s, "/k/f", "brdf"), "");
       }},
  };
  for (const auto& step : steps) {
    step.change(*scene);
    expectIndexAgreesWithWalk(*scene, step.step);
  }
  EXPECT_EQ(testing::paramOf(*scene, "/u", "brdf"), "");
}

// A scene whose pending records can be counted.
class CountingScene : public Scene {
 public:
  using Scene::Scene;
  size_t pendingReads() const { return referrers_.pendingCount(); }
};

// Records made and set one by one are read as they are set, and code that only reads values
// does not hand them out for writing: the first question after either has nothing to read again.
TEST(SceneReferrerIndex, BuildingAndReadingLeaveNothingToReadAgain) {
  SceneRef held(new CountingScene("reading"));
  auto& scene = static_cast<CountingScene&>(*held);
  scene.newPlugin("BRDFTarnMtl", "/b", "brdf", false);
  scene.newPlugin("MtlSingleBRDF", "/m", "material", false);
  scene.newPlugin("MtlZEMKOR", "/z", "material", false);
  ASSERT_TRUE(scene.setParam("/m", "brdf", "/b"));
  ASSERT_TRUE(scene.setParam("/z", "base_mtl", "/m"));
  EXPECT_EQ(scene.pendingReads(), 0u) << "made and set record by record";
  expectIndexAgreesWithWalk(scene, "made and set record by record");

  const struct {
    const char* name;
    std::function<void(Scene&)> read;
  } reads[] = {
      {"a value read",
       [](Scene& s) {
         std::string value;
         ASSERT_TRUE(s.getParam("/m", "brdf", value));
       }},
      {"plugin JSON written",
       [](Scene& s) {
         std::string json;
         ASSERT_TRUE(s.getPluginJson("/z", json));
         s.getPluginsJson(json);
       }},
      {"the string values collected",
       [](Scene& s) {
         std::set<std::string> texts;
         s.collectStringValues(texts, std::nullopt);
       }},
      {"dependencies collected",
       [](Scene& s) {
         PluginContainer::PluginList list;
         s.getDependencies("/z", list);
         ASSERT_EQ(list.size(), 3u);
       }},
      {"files searched for with none to replace", [](Scene& s) { s.searchForFiles(1, false); }},
  };
  for (const auto& read : reads) {
    read.read(scene);
    EXPECT_EQ(scene.pendingReads(), 0u) << read.name;
  }
}

// Every operation that makes or writes records, as a host builds or loads a scene, indexes them
// before it returns: nothing is left for the first delete or rename to read, and the index then
// answers from those reads alone as a walk does.
TEST(SceneReferrerIndex, OperationsThatWriteIndexTheirRecordsAsTheyEnd) {
  SceneRef held(new CountingScene("writes"));
  auto& scene = static_cast<CountingScene&>(*held);
  std::string made;
  const struct {
    const char* step;
    std::function<void()> write;
  } steps[] = {
      {"plugins made with defaults, children and texture frames",
       [&] {
         ASSERT_TRUE(scene.createPlugin("MtlZEMKOR", "/z", made, false, true, false));
         ASSERT_TRUE(scene.createPlugin("MtlSingleBRDF", "/m", made, false, true, false));
         ASSERT_TRUE(scene.createPlugin("BRDFTarnMtl", "/b", made, false, true, false));
       }},
      {"values set", [&] { ASSERT_TRUE(scene.setParam("/z", "base_mtl", "/m")); }},
      {"user data set", [&] { ASSERT_TRUE(scene.setUserData("/b", "diffuse_tex", "/z")); }},
      {"typed writes, of a parameter and of user data with its frames",
       [&] {
         Plugin* record = scene.getPlugin("/m");
         ASSERT_TRUE(record->writeText("brdf", "/b", false));
         ASSERT_TRUE(scene.getPlugin("/b")->writeText("diffuse_tex", "/m/TarnBRDF", true));
       }},
      {"texture frames refreshed", [&] { ASSERT_TRUE(refreshTexFrames(scene, "/b")); }},
      {"plugin JSON loaded beside them",
       [&] {
         ASSERT_TRUE(scene.loadJson(
             R"j([{"name":"/j","class":"MtlSingleBRDF","params":{"brdf":"/b"}},
                  {"name":"/k","class":"MtlZEMKOR","params":{"coat_mtls":"List(/j,/z)"}}])j",
             made, false, false))
             << made;
       }},
      {"plugin JSON updating in place",
       [&] {
         ASSERT_TRUE(scene.updateJson(
             R"j({"name":"/j","class":"MtlSingleBRDF","params":{"brdf":"/m/TarnBRDF"}})j", made,
             false, false, false))
             << made;
       }},
      {"a tnmat read",
       [&] {
         ASSERT_TRUE(scene.loadXml(
             tnmatXml(assetXml("MtlSingleBRDF", "/x", parameterXml("brdf", "plugin", "/j")) +
                      assetXml("BRDFTarnMtl", "/x/b", "")),
             made, false));
       }},
      {"the scene cleared, then loaded whole from JSON",
       [&] {
         scene.clear();
         ASSERT_TRUE(scene.loadJson(
             R"j([{"name":"/t","class":"BRDFTarnMtl","userData":{"diffuse_tex":"/u"}},
                  {"name":"/u","class":"MtlSingleBRDF","params":{"brdf":"/t"}},
                  {"name":"/v","class":"MtlZEMKOR","params":{"base_mtl":"/u"}}])j",
             made, false, false))
             << made;
       }},
  };
  for (const auto& step : steps) {
    step.write();
    EXPECT_EQ(scene.pendingReads(), 0u) << step.step;
    expectIndexAgreesWithWalk(scene, step.step);
  }
  ASSERT_TRUE(scene.deletePlugin("/u", false, true, true));
  EXPECT_EQ(testing::paramOf(scene, "/v", "base_mtl"), "");
}

// A record whose maps were handed out before an operation began stays pending through it (its
// holder may still write them), and what its holder writes then is found by the next question.
TEST(SceneReferrerIndex, ARecordHandedOutBeforeAWriteStaysPending) {
  SceneRef held(new CountingScene("handed"));
  auto& scene = static_cast<CountingScene&>(*held);
  scene.newPlugin("BRDFTarnMtl", "/b", "brdf", false);
  scene.newPlugin("MtlSingleBRDF", "/m", "material", false);
  scene.newPlugin("MtlSingleBRDF", "/n", "material", false);
  CriticalSectionLock guard(scene.criticalSection());
  TextMap& params = scene.getPlugin("/m")->params(guard);
  ASSERT_TRUE(scene.setParam("/n", "brdf", "/b"));
  ASSERT_TRUE(scene.setParam("/m", "double_sided", "1"));
  EXPECT_EQ(scene.pendingReads(), 1u) << "/m, handed out before the writes";
  params["brdf"] = "/b";
  expectIndexAgreesWithWalk(scene, "the holder's write");
  ASSERT_TRUE(scene.deletePlugin("/b", false, true, true));
  EXPECT_EQ(testing::paramOf(scene, "/m", "brdf"), "");
  EXPECT_EQ(testing::paramOf(scene, "/n", "brdf"), "");
}

// A container that shares another's records (as a preview scene does) sees their values change
// under the owner's lock, and clears their references to a plugin it deletes, as before.
TEST(SceneReferrerIndex, SharedRecordsAreReadAgainAtEveryQuestion) {
  SceneRef owner(new Scene("owner"));
  SceneRef sharing(new Scene("sharing"));
  owner->newPlugin("BRDFTarnMtl", "/b", "brdf", false);
  owner->newPlugin("MtlSingleBRDF", "/m", "material", false);
  sharing->shareRecord(owner->findPluginRef("/m"));
  sharing->newPlugin("BRDFTarnMtl", "/b", "brdf", false);
  expectIndexAgreesWithWalk(*sharing, "shared before the value is set");
  ASSERT_TRUE(owner->setParam("/m", "brdf", "/b"));
  expectIndexAgreesWithWalk(*sharing, "the owner set the value");
  ASSERT_TRUE(sharing->deletePlugin("/b", false, true, true));
  EXPECT_EQ(testing::paramOf(*owner, "/m", "brdf"), "") << "cleared through the sharing scene";
  expectIndexAgreesWithWalk(*owner, "the owner after the sharing scene's deletion");
}

// A record keeps what one index knows of it inside itself, and another index that holds it as well
// keeps its own copy apart: both answer as a walk does however records move between containers,
// and a record gone from the map is never read again (the sanitizer would tell).
TEST(SceneReferrerIndex, RecordsMovingBetweenContainersStayIndexedInEach) {
  SceneRef first(new Scene("first"));
  SceneRef second(new Scene("second"));
  PluginRef kept;
  const struct {
    const char* step;
    std::function<void(Scene&, Scene&)> change;
  } steps[] = {
      {"made in the first and shared into the second",
       [](Scene& a, Scene& b) {
         a.newPlugin("BRDFTarnMtl", "/b", "brdf", false);
         a.newPlugin("MtlSingleBRDF", "/m", "material", false);
         ASSERT_TRUE(a.setParam("/m", "brdf", "/b"));
         b.shareRecord(a.findPluginRef("/m"));
         b.newPlugin("BRDFTarnMtl", "/b", "brdf", false);
       }},
      {"deleted from the first while the second still holds it",
       [&](Scene& a, Scene&) {
         kept = a.findPluginRef("/m");
         ASSERT_TRUE(a.deletePlugin("/m", false, true, true));
       }},
      {"the second deletes what it names",
       [](Scene&, Scene& b) { ASSERT_TRUE(b.deletePlugin("/b", false, true, true)); }},
      {"adopted by the first again, naming a plugin there",
       [&](Scene& a, Scene&) {
         CriticalSectionLock held(a.criticalSection());
         kept->params(held)["brdf"] = "/b";
         a.adoptRecord(kept);
       }},
      {"handed out for writing before another, then deleted unread",
       [](Scene& a, Scene&) {
         a.newPlugin("MtlSingleBRDF", "/n", "material", false);
         {
           CriticalSectionLock held(a.criticalSection());
           a.getPlugin("/n")->params(held)["brdf"] = "/b";
           a.getPlugin("/m")->params(held)["brdf"] = "/b";
         }
         ASSERT_TRUE(a.deletePlugin("/n", false, true, true));
       }},
      {"every entry of the first taken into the second, the first emptied",
       [](Scene& a, Scene& b) {
         CriticalSectionLock heldA(a.criticalSection());
         CriticalSectionLock heldB(b.criticalSection());
         b.clear();
         auto all = a.takeAllEntries();
         while (!all.empty()) b.adoptEntry(all.extract(all.begin()));
       }},
      {"the second deletes the target of the moved records",
       [](Scene&, Scene& b) { ASSERT_TRUE(b.deletePlugin("/b", false, true, true)); }},
      {"the moved records go back into the first, made anew beside them",
       [](Scene& a, Scene& b) {
         a.takeOverAllEntries(b);
         a.newPlugin("BRDFTarnMtl", "/c", "brdf", false);
         ASSERT_TRUE(a.setParam("/m", "brdf", "/c"));
         ASSERT_TRUE(a.renamePlugin("/c", "/d", false));
       }},
  };
  for (const auto& step : steps) {
    step.change(*first, *second);
    expectIndexAgreesWithWalk(*first, std::string(step.step) + " (first)");
    expectIndexAgreesWithWalk(*second, std::string(step.step) + " (second)");
  }
  EXPECT_EQ(testing::paramOf(*first, "/m", "brdf"), "/d");
}

}  // namespace
}  // namespace TarnCef
