// Iterators handed by the thread that made them to another thread, which deletes them and then
// edits the scene while the maker waits for it: the deletion gives the iterator's level of the
// scene's lock back, so the edits go through instead of waiting for the maker for ever.
#include "ExportTestHelpers.h"

#include "scene/Scene.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace TarnCef::testing {
namespace {

using IteratorHandOver = SceneExportSceneTest;

// Ends a hung case; a case that passes takes no part of it.
constexpr auto kGenerous = std::chrono::seconds(30);

// True when a thread other than the caller's gets the scene's lock at once.
bool lockFreeForOthers(TarnCefScene* scene) {
  return std::async(std::launch::async,
                    [scene] {
                      if (!scene->criticalSection().try_lock()) return false;
                      scene->criticalSection().unlock();
                      return true;
                    })
      .get();
}

// The handles one thread makes and hands over.
struct Handles {
  std::vector<TarnCefSceneIterator> walks;
  std::vector<TarnCefParamIterator> params;
};

struct HandOverCase {
  const char* name;
  // Made on the maker's thread.
  std::function<Handles(TarnCefScene*, TarnCefPlugin*)> make;
  // Run on the other thread before it deletes the handles.
  std::function<void(const Handles&)> use;
  // The maker also holds a level of its own (TarnCef_sceneLock), which it gives back only once
  // the other thread has deleted the handles.
  bool makerHoldsItsOwn = false;
};

const HandOverCase kCases[] = {
    {"scene iterator",
     [](TarnCefScene* s, TarnCefPlugin*) {
       return Handles{{TarnCef_sceneBegin(s)}, {}};
     },
     [](const Handles&) {}},
    {"scene end iterator",
     [](TarnCefScene* s, TarnCefPlugin*) {
       return Handles{{TarnCef_sceneEnd(s)}, {}};
     },
     [](const Handles&) {}},
    {"parameter iterator",
     [](TarnCefScene* s, TarnCefPlugin* p) {
       return Handles{{}, {TarnCef_pluginBeginParams(s, p)}};
     },
     [](const Handles&) {}},
    {"user-data iterator",
     [](TarnCefScene* s, TarnCefPlugin* p) {
       return Handles{{}, {TarnCef_pluginBeginUserData(s, p)}};
     },
     [](const Handles&) {}},
    {"an iterator and its copies",
     [](TarnCefScene* s, TarnCefPlugin* p) {
       Handles h{{TarnCef_sceneBegin(s)}, {TarnCef_pluginBeginParams(s, p)}};
       h.walks.push_back(TarnCef_sceneIteratorCopy(h.walks[0]));
       h.params.push_back(TarnCef_paramIteratorCopy(h.params[0]));
       return h;
     },
     [](const Handles&) {}},
    {"a walk finished on the other thread",
     [](TarnCefScene* s, TarnCefPlugin*) {
       return Handles{{TarnCef_sceneBegin(s)}, {}};
     },
     [](const Handles& h) {
       int seen = 0;
       for (; TarnCef_sceneIteratorDeref(h.walks[0]); TarnCef_sceneIteratorNext(h.walks[0])) ++seen;
       EXPECT_EQ(seen, 2);
     }},
    {"the maker keeps a lock of its own",
     [](TarnCefScene* s, TarnCefPlugin*) {
       TarnCef_sceneLock(s);
       return Handles{{TarnCef_sceneBegin(s)}, {}};
     },
     [](const Handles&) {}, true},
};

TEST_F(IteratorHandOver, TheOtherThreadDeletesThenEdits) {
  for (const HandOverCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TarnCef_sceneClear(scene);
    TarnCefPlugin* plugin = newPlugin("/a", "BRDFDiffuse");
    newPlugin("/b", "BRDFDiffuse");
    ASSERT_TRUE(TarnCef_pluginSetParam(scene, plugin, "roughness", "0.5"));
    ASSERT_TRUE(TarnCef_pluginSetUserData(scene, plugin, "note", "kept"));

    std::promise<void> deleted;
    std::promise<void> edited;
    std::future<void> editedSeen = edited.get_future();
    std::thread other;
    bool othersFinished = false;
    bool lockedWhileMakerHeldItsOwn = false;
    std::thread maker([&] {
      const Handles handles = c.make(scene, plugin);
      for (auto* it : handles.walks) ASSERT_NE(it, nullptr);
      for (auto* it : handles.params) ASSERT_NE(it, nullptr);
      std::future<void> deletedSeen = deleted.get_future();
      other = std::thread([&, handles] {
        c.use(handles);
        for (auto* it : handles.walks) TarnCef_sceneIteratorDelete(it);
        for (auto* it : handles.params) TarnCef_paramIteratorDelete(it);
        if (c.makerHoldsItsOwn) lockedWhileMakerHeldItsOwn = !lockFreeForOthers(scene);
        deleted.set_value();
        EXPECT_NE(TarnCef_sceneNewPlugin(scene, "/c", "BRDFDiffuse", 0), nullptr);
        EXPECT_TRUE(TarnCef_sceneRenamePlugin(scene, "/a", "/z"));
        EXPECT_TRUE(TarnCef_sceneDeletePlugin(scene, "/b"));
        edited.set_value();
      });
      if (c.makerHoldsItsOwn) {
        ASSERT_EQ(deletedSeen.wait_for(kGenerous), std::future_status::ready);
        TarnCef_sceneUnlock(scene);
      }
      // The maker waits for the other thread; should the edits hang, the maker's end gives its
      // levels back, which lets the other thread finish.
      othersFinished = editedSeen.wait_for(kGenerous) == std::future_status::ready;
    });
    maker.join();
    if (other.joinable()) other.join();
    EXPECT_TRUE(othersFinished) << "the edits waited for the maker";
    if (c.makerHoldsItsOwn) {
      EXPECT_TRUE(lockedWhileMakerHeldItsOwn);
    }
    EXPECT_TRUE(lockFreeForOthers(scene));
    EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/z"), nullptr);
    EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/c"), nullptr);
    EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/b"), nullptr);
  }
}

// The maker hands its iterator over and ends while the other thread walks: the hold stays with the
// thread that used it last, so a third thread (which may be given the maker's id) waits to edit
// until that thread deleted the iterator or ended itself. A copy made on the walking thread takes
// its level at once.
TEST_F(IteratorHandOver, TheMakersEndLeavesTheHoldWithTheThreadThatWalks) {
  struct Case {
    const char* name;
    bool walkerDeletes;  // else the walker ends without deleting the iterator
  };
  const Case cases[] = {{"the walker deletes the iterator", true},
                        {"the walker ends without deleting it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TarnCef_sceneClear(scene);
    const std::vector<TarnCefPlugin*> plugins = {newPlugin("/a", "BRDFDiffuse"),
                                                 newPlugin("/b", "BRDFDiffuse"),
                                                 newPlugin("/c", "BRDFDiffuse")};
    TarnCefSceneIterator it = nullptr;
    std::promise<void> made;
    std::promise<void> used;
    std::promise<void> makerEnded;
    std::future<void> madeSeen = made.get_future();
    std::future<void> makerEndedSeen = makerEnded.get_future();
    std::atomic<bool> edited{false};
    std::thread editor;
    std::vector<TarnCefPlugin*> walked;
    std::vector<TarnCefPlugin*> walkedByCopy;
    bool heldAfterMakersEnd = false;
    bool editedDuringWalk = true;

    std::thread maker([&] {
      it = TarnCef_sceneBegin(scene);
      std::future<void> usedSeen = used.get_future();
      made.set_value();
      usedSeen.wait();
    });
    std::thread walker([&] {
      madeSeen.wait();
      walked.push_back(TarnCef_sceneIteratorDeref(it));
      used.set_value();
      makerEndedSeen.wait();
      heldAfterMakersEnd = !lockFreeForOthers(scene);
      editor = std::thread([&] {
        EXPECT_NE(TarnCef_sceneNewPlugin(scene, "/bb", "BRDFDiffuse", 0), nullptr);
        edited = true;
      });
      OwnedSceneIterator copy(TarnCef_sceneIteratorCopy(it));
      for (TarnCef_sceneIteratorNext(it); TarnCefPlugin* p = TarnCef_sceneIteratorDeref(it);
           TarnCef_sceneIteratorNext(it))
        walked.push_back(p);
      for (; TarnCefPlugin* p = TarnCef_sceneIteratorDeref(copy.get());
           TarnCef_sceneIteratorNext(copy.get()))
        walkedByCopy.push_back(p);
      editedDuringWalk = edited;
      copy.reset();
      if (c.walkerDeletes) TarnCef_sceneIteratorDelete(it);
    });
    maker.join();
    makerEnded.set_value();
    walker.join();
    editor.join();
    if (!c.walkerDeletes) TarnCef_sceneIteratorDelete(it);

    EXPECT_TRUE(heldAfterMakersEnd) << "the maker's end gave back a hold another thread walks";
    EXPECT_FALSE(editedDuringWalk);
    EXPECT_EQ(walked, plugins);
    EXPECT_EQ(walkedByCopy, plugins);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(lockFreeForOthers(scene));
    EXPECT_NE(TarnCef_sceneGetPlugin(scene, "/bb"), nullptr);
  }
}

}  // namespace
}  // namespace TarnCef::testing
