// The index of a container's entries by type, through deleteByType: after every kind of edit that
// moves entries in or out of the map (made, renamed with children, deleted, duplicated, replaced by
// a read, moved whole to another container and back, cleared), a deletion by type takes exactly
// the plugins a walk over the map in name order would take and lists them in that order; the finds
// by type and by class (that index and the one by class) find what the walk finds. A stale
// entry left in the index reads freed memory (the sanitizers stop the test); a missing one leaves a
// plugin of the type behind. And a reference value whose place the referrer index kept is cleared
// where it stands after its map changed.
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "RecordingHostEvents.h"
#include "SceneTestHelpers.h"

namespace TarnCef {
namespace {

using testing::putParam;
using testing::RecordedEvent;
using testing::ScopedRecordingHostEvents;

// Name -> type of every plugin of the container, in name order.
std::map<std::string, std::string> typesOf(PluginContainer& container) {
  CriticalSectionLock held(container.criticalSection());
  std::map<std::string, std::string> all;
  for (const auto& [name, plugin] : container.plugins(held)) all.emplace(name, plugin->type());
  return all;
}

bool below(const std::string& name, const std::string& parent) {
  return name.size() > parent.size() && name.compare(0, parent.size(), parent) == 0 &&
         name[parent.size()] == '/';
}

// What deleteByType must do to a container holding `before`: the names it lists (those of the
// type below no other of the type, in name order) and the names left.
struct Expected {
  std::vector<std::string> listed;
  std::map<std::string, std::string> left;
};
Expected expectedDeletion(const std::map<std::string, std::string>& before,
                          const std::string& type) {
  Expected expected;
  std::vector<std::string> ofType;
  for (const auto& [name, itsType] : before) {
    if (itsType == type) ofType.push_back(name);
  }
  for (const auto& [name, itsType] : before) {
    bool underOne = false;
    for (const auto& parent : ofType) underOne |= below(name, parent);
    if (itsType == type && !underOne) expected.listed.push_back(name);
    if (itsType != type && !underOne) expected.left.emplace(name, itsType);
  }
  return expected;
}

// Runs deleteByType on the container and checks it against the expected deletion.
void checkDeletion(PluginContainer& container, const std::string& type,
                   testing::RecordingEventSink& sink, const std::string& context) {
  const Expected expected = expectedDeletion(typesOf(container), type);
  sink.clear();
  ASSERT_TRUE(container.deleteByType(type, true)) << context;
  EXPECT_EQ(typesOf(container), expected.left) << context;
  std::vector<RecordedEvent> events;
  if (!expected.listed.empty()) {
    std::vector<std::string> args{type};
    args.insert(args.end(), expected.listed.begin(), expected.listed.end());
    events.push_back({"assetsPurged", args, false});
  }
  EXPECT_EQ(sink.events(), events) << context;
}

const char* const kTypes[] = {"texture", "material", "uvwgen"};
const char* const kClasses[] = {"TexBitmap", "MtlSingleBRDF", "UVWGenChannel"};

// Names that nest and names that sort between a name and its children ("/a!", "/a-b").
std::string randomName(std::mt19937& random) {
  static const char* const kNames[] = {"/a",   "/a/b", "/a/b/c", "/a/d", "/a!",   "/a-b",  "/b",
                                       "/b/a", "/b/c", "/c",     "/c/a", "/a/b!", "/b/a/b"};
  return kNames[random() % (sizeof kNames / sizeof kNames[0])];
}

// One edit of the map, chosen by `choice` (0 to 9; 8 is the caller's own check, done nothing here),
// on a name and with the kind (an index into kTypes and kClasses) given.
void editAtRandom(Scene& scene, std::mt19937& random, unsigned choice, size_t kind,
                  const std::string& name, const std::string& context) {
  switch (choice) {
    case 0:
    case 1:
    case 2:
      scene.newPlugin(kClasses[kind], name, kTypes[kind], false);
      if (random() % 2 == 0) {
        // A material naming another plugin, for the deletions to clear.
        if (Plugin* user = scene.getPlugin(name)) {
          if (user->type() == "material") putParam(*user, "brdf", randomName(random));
        }
      }
      break;
    case 3:
      scene.renamePlugin(name, randomName(random), false);
      break;
    case 4:
      scene.deletePlugin(name, false, true, random() % 2 == 0);
      break;
    case 5: {
      std::string copy;
      scene.duplicatePlugin(name, "", copy, false);
      break;
    }
    case 6: {
      // A read replaces the record held under the name by a new one (of another type, when
      // one is held), or into an empty scene moves its whole helper's map over.
      const std::string json =
          std::string("{\"name\":\"") + name + "\",\"class\":\"" + kClasses[kind] + "\"}";
      std::string mainName;
      EXPECT_TRUE(scene.loadJson(json, mainName, false, false)) << context << ": " << mainName;
      break;
    }
    case 7: {
      // Every entry moves to another scene at once and back entry by entry.
      SceneRef other(new Scene("other"));
      other->takeOverAllEntries(scene);
      ASSERT_TRUE(typesOf(scene).empty()) << context;
      PluginContainer::PluginMap entries = other->takeAllEntries();
      while (!entries.empty()) scene.adoptEntry(entries.extract(entries.begin()));
      break;
    }
    case 8:
      break;
    default:
      if (random() % 40 == 0) scene.clear();
      break;
  }
}

TEST(SceneTypeIndex, DeleteByTypeFollowsEveryEditOfTheMap) {
  ScopedRecordingHostEvents events;
  std::mt19937 random(67);
  SceneRef scene(new Scene("types"));
  for (int step = 0; step < 3000; ++step) {
    const std::string context = "step " + std::to_string(step);
    const size_t kind = random() % 3;
    const std::string name = randomName(random);
    const unsigned choice = random() % 10;
    editAtRandom(*scene, random, choice, kind, name, context);
    if (choice == 8) checkDeletion(*scene, kTypes[kind], events.sink, context);
    if (::testing::Test::HasFailure()) return;
  }
  for (const char* type : kTypes) checkDeletion(*scene, type, events.sink, "at the end");
  EXPECT_TRUE(typesOf(*scene).empty());
}

// The names of the plugins whose type (or class) is the text, by a walk over the map.
std::vector<std::string> namesByWalk(PluginContainer& container, const std::string& text,
                                     bool byClass) {
  CriticalSectionLock held(container.criticalSection());
  std::vector<std::string> names;
  for (const auto& [name, plugin] : container.plugins(held)) {
    if ((byClass ? plugin->className() : plugin->type()) == text) names.push_back(name);
  }
  return names;
}

std::vector<std::string> namesOf(const PluginContainer::PluginList& list) {
  std::vector<std::string> names;
  for (const Plugin* plugin : list) names.push_back(plugin->name());
  return names;
}

// The finds by type and by class, which read their kind's entries alone, give after every kind of
// edit the plugins a walk over the map finds, in name order; a class changed by the upgrade of an
// older plugin is found under its new class.
TEST(SceneTypeIndex, FindsByTypeAndClassFollowEveryEditOfTheMap) {
  std::mt19937 random(80);
  SceneRef scene(new Scene("finds"));
  auto check = [&](const std::string& context) {
    for (size_t kind = 0; kind < 3; ++kind) {
      PluginContainer::PluginList byType{nullptr};
      scene->findByType(kTypes[kind], byType);
      byType.erase(byType.begin());
      EXPECT_EQ(namesOf(byType), namesByWalk(*scene, kTypes[kind], false))
          << context << ": appended after what the list held, in name order";
      PluginContainer::PluginList byClass;
      scene->findByClass(kClasses[kind], byClass);
      EXPECT_EQ(namesOf(byClass), namesByWalk(*scene, kClasses[kind], true)) << context;
    }
    for (const char* className : {"TexFresnel", "TexFresnelZEMKOR"}) {
      PluginContainer::PluginList byClass;
      scene->findByClass(className, byClass);
      EXPECT_EQ(namesOf(byClass), namesByWalk(*scene, className, true)) << context;
    }
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string context = "step " + std::to_string(step);
    const size_t kind = random() % 3;
    const std::string name = randomName(random);
    const unsigned choice = random() % 11;
    if (choice == 10) {
      // An older Fresnel texture, which its read converts into the current class.
      std::string mainName;
      EXPECT_TRUE(scene->loadJson("{\"name\":\"" + name + "\",\"class\":\"TexFresnelZEMKOR\"}",
                                  mainName, false, false))
          << context << ": " << mainName;
    } else {
      editAtRandom(*scene, random, choice, kind, name, context);
    }
    if (choice == 8 || choice == 10) check(context);
    if (::testing::Test::HasFailure()) return;
  }
  check("at the end");
  PluginContainer::PluginList converted;
  scene->findByClass("TexFresnel", converted);
  EXPECT_FALSE(converted.empty()) << "some older texture was read and converted";
}

TEST(SceneTypeIndex, ADeletionInAnotherContainerSeesItsOwnEntries) {
  // Entries moved whole into another container are deleted there by type, and the first
  // container, refilled, deletes its new ones.
  ScopedRecordingHostEvents events;
  SceneRef scene(new Scene("first"));
  for (const char* name : {"/t1", "/t2", "/t2/u"})
    scene->newPlugin("TexBitmap", name, "texture", false);
  SceneRef other(new Scene("second"));
  other->takeOverAllEntries(*scene);
  scene->newPlugin("TexBitmap", "/t3", "texture", false);
  checkDeletion(*other, "texture", events.sink, "moved");
  checkDeletion(*scene, "texture", events.sink, "refilled");
  EXPECT_TRUE(typesOf(*other).empty());
  EXPECT_TRUE(typesOf(*scene).empty());
}

TEST(SceneTypeIndex, AReferenceIsClearedWhereItStandsAfterItsMapChanged) {
  // The referrer index keeps where a single reference stands once it read it; the map the value
  // stands in then changes (its entry erased and written again, the maps replaced whole, the key
  // moved to the user data) before the deletion, which must clear the value where it now is.
  struct Case {
    const char* name;
    void (*change)(Plugin& user);
  };
  const Case cases[] = {
      {"erased and written again",
       [](Plugin& user) {
         testing::eraseParam(user, "brdf");
         putParam(user, "brdf", "/t");
       }},
      {"maps replaced",
       [](Plugin& user) {
         testing::replaceMaps(user, {{"brdf", "/t"}}, {});
       }},
      {"moved to the user data",
       [](Plugin& user) {
         testing::eraseParam(user, "brdf");
         testing::putUserData(user, "brdf", "/t");
       }},
  };
  for (const Case& one : cases) {
    SceneRef scene(new Scene("moved"));
    scene->newPlugin("TexBitmap", "/t", "texture", false);
    scene->newPlugin("TexBitmap", "/other", "texture", false);
    Plugin* user = scene->newPlugin("MtlSingleBRDF", "/m", "material", false);
    putParam(*user, "brdf", "/t");
    // A deletion settles the index: it has read where the reference stands.
    ASSERT_TRUE(scene->deletePlugin("/other", false, true, true)) << one.name;
    one.change(*user);
    ASSERT_TRUE(scene->deleteByType("texture", false)) << one.name;
    EXPECT_EQ(testing::paramsOf(*user).count("brdf") ? testing::paramsOf(*user).at("brdf") : "", "")
        << one.name;
    EXPECT_EQ(testing::userDataOf(*user).count("brdf") ? testing::userDataOf(*user).at("brdf") : "",
              "")
        << one.name;
  }
}

}  // namespace
}  // namespace TarnCef
