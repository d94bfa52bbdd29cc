// Plugin containers: creation and lookup, children, deletion with its events and reference
// clearing, purges, dependencies and the scene's own data.
#include "scene/Scene.h"

#include "SceneTestHelpers.h"

#include "RecordingHostEvents.h"

#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace TarnCef {
namespace {

using testing::paramsOf;
using testing::putParam;
using testing::putUserData;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;

// The list's order is kept, so comparing the result with a vector checks the order of the plugins
// as well as which ones are there.
std::vector<std::string> namesOf(const PluginContainer::PluginList& list) {
  std::vector<std::string> names;
  for (const Plugin* plugin : list) names.push_back(plugin->name());
  return names;
}

// Relies on the empty parent matching all plugins, which ChildrenAreFoundByPrefix checks by count.
// Comparing with the full list of names also catches a plugin that should have gone or should not
// have been made.
std::vector<std::string> allNames(PluginContainer& container) {
  return namesOf(container.getChildren(""));
}

// GoogleTest builds a new fixture object for each test, so a test starts with an empty scene and
// an empty event record, and may reuse names such as "/p" or "/tex".
class SceneContainerTest : public ::testing::Test {
 protected:
  Plugin* add(const std::string& className, const std::string& name, const std::string& type) {
    Plugin* plugin = scene->newPlugin(className, name, type, false);
    EXPECT_NE(plugin, nullptr) << name;
    return plugin;
  }

  // The "/a" family of the scenario, "/ab" beside it, and plugins elsewhere that refer into it.
  void buildScenario() {
    add("MtlSingleBRDF", "/a", "material");
    add("BRDFTarnMtl", "/a/b", "brdf");
    add("TexBitmap", "/a/b/c", "texture");
    add("MtlSingleBRDF", "/ab", "material");
    putParam(*add("MtlSingleBRDF", "/ref", "material"), "brdf", "/a/b");
    // "/a/gone" names no plugin but lies below "/a", so it shows whether references are cleared by
    // the form of the name or only for records that existed.
    putParam(*add("BRDFLayered", "/layers", "brdf"), "brdfs", "List(/a/b/c,/ab,/a/gone)");
    putParam(*add("MtlZEMKOR", "/coats", "material"), "coat_mtls", "List(/a/b,/ab)");
    putUserData(*add("BRDFTarnMtl", "/other", "brdf"), "diffuse_tex", "/a/b/c");
    // The mirror case: "/abc" names no plugin either and merely begins with the same characters as
    // "/a", so deleting "/a" has to leave it.
    putParam(*scene->getPlugin("/ab"), "brdf", "/abc");
  }

  // Members are destroyed in reverse order, so with the recorder declared first it is in place
  // before the scene is made and still there while the scene is torn down. Keep this order.
  ScopedRecordingHostEvents events;
  SceneRef scene{new Scene("container")};
};

TEST_F(SceneContainerTest, NewPluginNames) {
  EXPECT_EQ(scene->newPlugin("X", "/", "t", false), nullptr);
  EXPECT_EQ(scene->newPlugin("X", "", "t", false), nullptr);
  EXPECT_EQ(scene->newPlugin("X", "noslash", "t", false), nullptr);
  // The hex escape ends at "u", which is no hex digit. Byte E9 opens a three-byte sequence in
  // UTF-8 and plain letters cannot continue one, so the name is malformed.
  EXPECT_EQ(scene->newPlugin("X", "/bad\xE9utf8", "t", false), nullptr);
  EXPECT_TRUE(allNames(*scene).empty());

  // Creation replaces ":" and ";" by "_" and still succeeds, whereas the names above are refused
  // outright. Callers have to read the name back from the record, because lookups do not sanitize.
  Plugin* plugin = scene->newPlugin("BRDFDiffuse", "/my:mat;1", "brdf", true);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name(), "/my_mat_1");
  EXPECT_EQ(plugin->className(), "BRDFDiffuse");
  EXPECT_EQ(plugin->type(), "brdf");
  EXPECT_TRUE(plugin->noExport());
  EXPECT_EQ(plugin->owner(), scene.get());
  EXPECT_TRUE(paramsOf(*plugin).empty()) << "no metadata defaults for a bare record";
  EXPECT_EQ(plugin->refCount(), 1) << "the map holds one reference";

  EXPECT_EQ(scene->newPlugin("X", "/my_mat_1", "t", false), nullptr) << "taken";
  EXPECT_EQ(scene->newPlugin("X", "/my:mat;1", "t", false), nullptr) << "taken once sanitized";
  EXPECT_EQ(scene->getPlugin("/my:mat;1"), nullptr) << "lookups use the exact name";
  EXPECT_EQ(scene->getPlugin("/my_mat_1"), plugin);
  EXPECT_TRUE(scene->hasPlugin("/my_mat_1"));
  EXPECT_TRUE(events.sink.events().empty());
}

TEST_F(SceneContainerTest, CountedReferences) {
  Plugin* plugin = add("X", "/p", "t");
  PluginRef slot;
  // One reference is the scene's map and the second is the slot.
  assignPluginRef(slot, plugin);
  EXPECT_EQ(plugin->refCount(), 2);
  assignPluginRef(slot, slot.get());  // the slot's own record: raised before it is lowered
  EXPECT_EQ(plugin->refCount(), 2);
  scene->deletePlugin("/p", false, false, false);
  EXPECT_EQ(slot->refCount(), 1) << "the slot keeps the deleted record alive";
  EXPECT_EQ(slot->name(), "/p");
  // The slot held the last reference, so the raw pointer "plugin" must not be used after this.
  assignPluginRef(slot, nullptr);
  EXPECT_FALSE(slot);

  ContainerRef container(scene.get());
  EXPECT_EQ(scene->refCount(), 2);
  releaseContainerRef(container);
  EXPECT_FALSE(container);
  EXPECT_EQ(scene->refCount(), 1);

  // The initializer list holds temporaries that are copied into the map and gone by the end of the
  // statement. What remains is the fixture's reference and one for each of the two entries, which
  // makes 3.
  std::map<std::string, ContainerRef> views{{"a", ContainerRef(scene.get())},
                                            {"b", ContainerRef(scene.get())}};
  EXPECT_EQ(scene->refCount(), 3);
  destroyContainerRefMap(views);
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(scene->refCount(), 1);
}

TEST_F(SceneContainerTest, NoExportFlag) {
  add("X", "/p", "t");
  // Starts as the opposite of the expected answer, so the check below fails if the call succeeds
  // without writing the flag.
  bool flag = true;
  ASSERT_TRUE(scene->getNoExport("/p", flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(scene->setNoExport("/p", true));
  ASSERT_TRUE(scene->getNoExport("/p", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(scene->setNoExport("/q", true));
  EXPECT_FALSE(scene->getNoExport("/q", flag));
}

TEST_F(SceneContainerTest, ChildrenAreFoundByPrefix) {
  buildScenario();
  // Children are found at any depth, the parent itself is not among them, and "/ab" is no child of
  // "/a": a match needs the slash after the parent's name.
  EXPECT_EQ(namesOf(scene->getChildren("/a")), (std::vector<std::string>{"/a/b", "/a/b/c"}));
  EXPECT_EQ(namesOf(scene->getChildren("/a/b")), (std::vector<std::string>{"/a/b/c"}));
  EXPECT_TRUE(scene->getChildren("/ab").empty());
  EXPECT_EQ(allNames(*scene).size(), 8u) << "the empty parent gives every plugin";
}

TEST_F(SceneContainerTest, FindByTypeAndClassAppendInNameOrder) {
  buildScenario();
  // The list starts with an entry that sorts after all the brdf plugins. That it stays in front
  // shows that the search appends and neither clears nor sorts what the caller passed in.
  PluginContainer::PluginList list{scene->getPlugin("/ref")};
  scene->findByType("brdf", list);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"/ref", "/a/b", "/layers", "/other"}));
  list.clear();
  scene->findByClass("MtlSingleBRDF", list);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"/a", "/ab", "/ref"}));
  list.clear();
  // Types are compared with regard to case.
  scene->findByType("Brdf", list);
  EXPECT_TRUE(list.empty());
}

// Three of the eight plugins go ("/a", "/a/b" and "/a/b/c"), yet a single event names the parent,
// with its type before its class. Handlers that track children must derive their removal from the
// parent's name.
TEST_F(SceneContainerTest, DeletingAParentFiresOneEventAndClearsReferencesToItsChildren) {
  buildScenario();
  ASSERT_TRUE(scene->deletePlugin("/a", true, true, true));

  EXPECT_EQ(allNames(*scene),
            (std::vector<std::string>{"/ab", "/coats", "/layers", "/other", "/ref"}));
  const auto deleted = events.sink.eventsNamed("pluginDeleted");
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0],
            (RecordedEvent{"pluginDeleted", {"/a", "material", "MtlSingleBRDF"}, false}));
  EXPECT_EQ(events.sink.events().size(), 1u);

  std::string value;
  ASSERT_TRUE(scene->getParam("/ref", "brdf", value));
  EXPECT_EQ(value, "");
  // In this list the cleared item vanishes and the rest move up: "List(/a/b,/ab)" becomes
  // "List(/ab)". The layered list further down keeps its positions instead.
  ASSERT_TRUE(scene->getParam("/coats", "coat_mtls", value));
  EXPECT_EQ(value, "List(/ab)");
  ASSERT_TRUE(scene->getUserData("/other", "diffuse_tex", value));
  EXPECT_EQ(value, "");
  // A layered material keeps "0" in a removed layer's place, also for a dangling child name.
  ASSERT_TRUE(scene->getParam("/layers", "brdfs", value));
  EXPECT_EQ(value, "List(0,/ab,0)");
  // "/abc" is not below "/a".
  ASSERT_TRUE(scene->getParam("/ab", "brdf", value));
  EXPECT_EQ(value, "/abc");
}

TEST_F(SceneContainerTest, DeletionFlags) {
  buildScenario();
  EXPECT_FALSE(scene->deletePlugin("/missing", true, true, true));
  // A child does not need its parent's record: "/a/b" stays under its full name once "/a" is gone.
  EXPECT_TRUE(scene->deletePlugin("/a", false, false, false));
  EXPECT_TRUE(scene->hasPlugin("/a/b")) << "children stay without the flag";
  std::string value;
  ASSERT_TRUE(scene->getParam("/ref", "brdf", value));
  EXPECT_EQ(value, "/a/b") << "references stay without the flag";
  EXPECT_TRUE(events.sink.events().empty()) << "no event without notify";
}

TEST_F(SceneContainerTest, EventsAreFiredAfterTheLockIsLeft) {
  // Records for each event whether the scene's lock was taken at that moment. The try runs on a
  // thread of its own, so a failure means that another thread holds the lock, and get() waits for
  // the answer before the handler returns.
  struct LockProbe : HostEventSink {
    explicit LockProbe(CriticalSection& s) : section(s) {}
    void fireEventList(const std::string&, const std::vector<std::string>&, bool) override {
      heldElsewhere.push_back(std::async(std::launch::async, [this] {
                                if (!section.try_lock()) return true;
                                section.unlock();
                                return false;
                              }).get());
    }
    CriticalSection& section;
    std::vector<bool> heldElsewhere;
  } probe(scene->criticalSection());
  // The probe is a local object, so the fixture's sink has to be set again before this body ends.
  // Use EXPECT and not ASSERT in between: a failed ASSERT returns at once and would leave the sink
  // pointing at a destroyed probe.
  setHostEventSink(&probe);

  add("X", "/p", "t");
  add("X", "/q", "t");
  scene->deletePlugin("/p", true, true, true);
  EXPECT_EQ(probe.heldElsewhere, (std::vector<bool>{false}));

  scene->lock();  // a caller holding the lock keeps it while the handlers run
  scene->deletePlugin("/q", true, true, true);
  scene->unlock();
  EXPECT_EQ(probe.heldElsewhere, (std::vector<bool>{false, true}));
  setHostEventSink(&events.sink);
}

TEST_F(SceneContainerTest, PurgeDeletesOnlyUnreferencedCandidates) {
  add("TexBitmap", "/tex1", "texture");
  add("TexBitmap", "/tex2", "texture");
  putParam(*add("BRDFTarnMtl", "/user", "brdf"), "bump_map", "/tex1");

  // "/tex1" is kept by the bump_map of "/user", "/tex2" has no user and goes, and the unknown name
  // is passed over without failing the call.
  ASSERT_TRUE(scene->purgeByNames({"/tex1", "/tex2", "/missing"}, true));
  EXPECT_EQ(allNames(*scene), (std::vector<std::string>{"/tex1", "/user"}));
  EXPECT_EQ(events.sink.events(),
            (std::vector<RecordedEvent>{{"assetsPurged", {"texture", "/tex2"}, false}}));
}

// A reference from one candidate to another does not protect it by itself. What counts is whether
// a chain of references starts at a plugin outside the candidates.
TEST_F(SceneContainerTest, PurgeFollowsReferencesThroughCandidates) {
  add("TexBitmap", "/tex", "texture");
  putParam(*add("BRDFTarnMtl", "/brdf", "brdf"), "bump_map", "/tex");
  putParam(*add("MtlSingleBRDF", "/mtl", "material"), "brdf", "/brdf");
  add("UVWGenChannel", "/uvw", "uvwgen");
  putParam(*add("TexBitmap", "/tex2", "texture"), "uvwgen", "/uvw");

  // "/mtl" (outside) keeps "/brdf", which keeps "/tex"; "/tex2" and "/uvw" only refer to each
  // other.
  ASSERT_TRUE(scene->purgeByNames({"/tex", "/brdf", "/tex2", "/uvw"}, true));
  EXPECT_EQ(allNames(*scene), (std::vector<std::string>{"/brdf", "/mtl", "/tex"}));
  const auto purged = events.sink.events();
  // The purge fires one event for each type, with the type as first argument and the deleted names
  // after it.
  ASSERT_EQ(purged.size(), 2u);
  EXPECT_EQ(purged[0], (RecordedEvent{"assetsPurged", {"texture", "/tex2"}, false}));
  EXPECT_EQ(purged[1], (RecordedEvent{"assetsPurged", {"uvwgen", "/uvw"}, false}));
}

TEST_F(SceneContainerTest, PurgeOfNothingFiresNothing) {
  add("TexBitmap", "/tex", "texture");
  // With nothing to purge the result is false, unlike deleteByType, which returns true even when
  // no plugin has the type.
  EXPECT_FALSE(scene->purgeByNames({"/missing", "/other"}, true));
  EXPECT_FALSE(scene->purgeUnreferenced({}, true));
  EXPECT_TRUE(scene->hasPlugin("/tex"));
  EXPECT_TRUE(events.sink.events().empty());
}

// Deleting "/t" takes "/t/c" with it, whichever of the two is handled first, and the event still
// has to name both since both were candidates.
TEST_F(SceneContainerTest, PurgeListsACandidateRemovedWithItsParent) {
  Plugin* parent = add("TexBitmap", "/t", "texture");
  Plugin* child = add("TexBitmap", "/t/c", "texture");
  ASSERT_TRUE(scene->purgeUnreferenced({parent, child}, true));
  EXPECT_TRUE(allNames(*scene).empty());
  const auto purged = events.sink.events();
  ASSERT_EQ(purged.size(), 1u);
  // The exact count matters twice: the accesses below need the arguments to exist, and the set
  // would hide a name listed two times.
  ASSERT_EQ(purged[0].args.size(), 3u);
  EXPECT_EQ(purged[0].args[0], "texture");
  // Compared as a set because the order of the two names is not part of what is tested.
  EXPECT_EQ(std::set<std::string>(purged[0].args.begin() + 1, purged[0].args.end()),
            (std::set<std::string>{"/t", "/t/c"}));
}

// In byte order "-" and "." come before "/", so "/t1-x" and "/t1.y" stand between "/t1" and
// "/t1/sub". A parent's children therefore do not directly follow it in the map, and a walk that
// stops at the first name that is no child would miss them.
TEST_F(SceneContainerTest, DeleteByType) {
  add("TexBitmap", "/t1", "texture");
  // Names that sort between "/t1" and its children: one of the type, one of another.
  add("TexBitmap", "/t1-x", "texture");
  add("UVWGenChannel", "/t1.y", "uvwgen");
  add("TexBitmap", "/t1/sub", "texture");
  add("UVWGenChannel", "/t1/uvw", "uvwgen");  // a child of another type goes with its parent
  add("TexBitmap", "/t2", "texture");
  putParam(*add("MtlSingleBRDF", "/m", "material"), "brdf", "/t2");

  EXPECT_TRUE(scene->deleteByType("light", true));
  EXPECT_TRUE(events.sink.events().empty()) << "no plugin of the type, no event";

  EXPECT_TRUE(scene->deleteByType("texture", true));
  EXPECT_EQ(allNames(*scene), (std::vector<std::string>{"/m", "/t1.y"}));
  // "/t1/sub" is of the type too but is not listed, because it went as a child of "/t1". This
  // differs from a purge, which lists a candidate removed with its parent.
  EXPECT_EQ(
      events.sink.events(),
      (std::vector<RecordedEvent>{{"assetsPurged", {"texture", "/t1", "/t1-x", "/t2"}, false}}));
  std::string value;
  ASSERT_TRUE(scene->getParam("/m", "brdf", value));
  EXPECT_EQ(value, "") << "references are cleared";
}

TEST_F(SceneContainerTest, DependenciesEndOnCycles) {
  putParam(*add("MtlSingleBRDF", "/self", "material"), "brdf", "/self");
  putParam(*add("MtlSingleBRDF", "/x", "material"), "brdf", "/y");
  putParam(*add("MtlSingleBRDF", "/y", "material"), "brdf", "/x");
  // The spaces after the commas are accepted and the missing name is skipped. The result gives
  // "/t1" before "/t2" although the list names them the other way round.
  putParam(*add("BRDFLayered", "/l", "brdf"), "brdfs", "List(/t2, /missing, /t1)");
  add("TexBitmap", "/t1", "texture");
  add("TexBitmap", "/t2", "texture");

  PluginContainer::PluginList list;
  // The starting plugin belongs to its own dependencies, and appears once even when it refers to
  // itself.
  scene->getDependencies("/self", list);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"/self"}));
  list.clear();
  scene->getDependencies("/x", list);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"/x", "/y"}));
  list.clear();
  scene->getDependencies("/l", list);
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"/l", "/t1", "/t2"}));
  list.clear();
  scene->getDependencies("/missing", list);
  EXPECT_TRUE(list.empty());

  // The entry already in the map stays and counts: "/kept" plus "/l", "/t1" and "/t2" makes 4.
  std::map<std::string, PluginRef> map{{"/kept", PluginRef()}};
  scene->collectDependencyMap("/l", map);
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(map["/t1"].get(), scene->getPlugin("/t1")) << "records are shared, not copied";
  // One reference is held by the scene's map, the other by the map just filled.
  EXPECT_EQ(scene->getPlugin("/t1")->refCount(), 2);
}

TEST_F(SceneContainerTest, ClearFiresNothingAndOrphansSurvivors) {
  buildScenario();
  // This reference keeps the record alive beyond clear(). Its owner must become null, or it would
  // go on pointing to a scene that no longer holds it.
  PluginRef survivor(scene->getPlugin("/a"));
  scene->clear();
  EXPECT_TRUE(allNames(*scene).empty());
  EXPECT_TRUE(events.sink.events().empty());
  EXPECT_EQ(survivor->owner(), nullptr);
  EXPECT_EQ(survivor->name(), "/a");
}

TEST_F(SceneContainerTest, CreationThroughTheFactoryFailsWithoutItsClass) {
  std::string name = "untouched";
  // Unlike newPlugin, which takes a class name such as "X" as it is, the factory refuses a class
  // it does not know. One form reports this with false, the other with an empty name, and neither
  // leaves a record or an event.
  EXPECT_FALSE(scene->createPlugin("NoSuchClass", "/x", name, false, true, false));
  EXPECT_EQ(scene->createPluginName("NoSuchClass", "/x", false, true, false), "");
  EXPECT_TRUE(allNames(*scene).empty());
  EXPECT_TRUE(events.sink.events().empty());
}

TEST_F(SceneContainerTest, SceneData) {
  EXPECT_EQ(scene->getName(), "container");
  EXPECT_EQ(scene->getView("any"), nullptr);
  std::string json;
  scene->getViewsJson(json);
  EXPECT_EQ(json, "[]");
  EXPECT_EQ(scene->getPath(), "");
  scene->setPath("C:\\scenes\\a.skp");
  EXPECT_EQ(scene->getPath(), "C:\\scenes\\a.skp");

  scene->addSearchPath("C:/b");
  scene->addSearchPath("C:/a");
  // Adding a folder again has no effect: three calls leave two entries.
  scene->addSearchPath("C:/b");
  {
    // searchPaths takes the held lock as its argument, so the caller has to lock first. The braces
    // release the lock once the comparison is done, before the paths are changed.
    CriticalSectionLock held(scene->criticalSection());
    EXPECT_EQ(scene->searchPaths(held), (std::set<std::string>{"C:/a", "C:/b"}));
  }
  scene->clearSearchPaths();
  CriticalSectionLock held(scene->criticalSection());
  EXPECT_TRUE(scene->searchPaths(held).empty());
}

TEST_F(SceneContainerTest, PlainFileLookupAndUnreadableSettings) {
  plat::testing::ScopedTempFolder folder{"scene-container"};
  const std::string file = folder.file("x.tnopt");
  std::string out = "untouched";
  // The qualified name runs PluginContainer's own lookup even if Scene overrides it. A failed
  // lookup leaves the output string as it was.
  EXPECT_FALSE(scene->PluginContainer::findFile(file, out, 3));
  EXPECT_EQ(out, "untouched");
  // The temporary stream is destroyed at the end of the statement, which closes the file, so it is
  // on disk before the next lookup.
  std::ofstream(file) << "x";
  EXPECT_TRUE(scene->PluginContainer::findFile(file, out, 3));
  EXPECT_EQ(out, file);

  add("SettingsGI", "/gi", "settings");
  EXPECT_FALSE(scene->loadTNopt(folder.file("missing.tnopt"), true));
  EXPECT_TRUE(scene->hasPlugin("/gi")) << "an unreadable file keeps the settings";
  EXPECT_TRUE(events.sink.events().empty());
}

}  // namespace
}  // namespace TarnCef
