// Iterators handed by the thread that made them to another thread. That thread deletes them and
// then edits the scene while the maker waits for it: the deletion gives the iterator's level of the
// scene's lock back, so the edits go through instead of waiting for the maker for ever. It walks
// them and reads the plugins it meets, while the maker waits, ends or edits: its reads never wait
// for the maker, the maker's edits wait for the walk (or take turns with it when the maker keeps a
// level of its own), and the documented walk ends also when the maker ended before the walk began.
#include "ExportTestHelpers.h"

#include "scene/Scene.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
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

// A walk that does not end is cut off here, so that it fails instead of hanging.
constexpr int kWalkBound = 1000;

// The documented walk of a scene: the names of the plugins met, or "(endless)".
std::vector<std::string> documentedWalk(TarnCefSceneIterator it, TarnCefSceneIterator end) {
  std::vector<std::string> names;
  for (int steps = 0; !TarnCef_sceneIteratorIsEqual(it, end); ++steps) {
    if (steps == kWalkBound) return {"(endless)"};
    if (TarnCefPlugin* plugin = TarnCef_sceneIteratorDeref(it)) names.push_back(pluginName(plugin));
    TarnCef_sceneIteratorNext(it);
  }
  return names;
}

// The documented walk of parameters: the keys met, or "(endless)".
std::vector<std::string> documentedWalk(TarnCefParamIterator it, TarnCefParamIterator end) {
  std::vector<std::string> keys;
  OwnedString key = newString();
  for (int steps = 0; !TarnCef_paramIteratorIsEqual(it, end); ++steps) {
    if (steps == kWalkBound) return {"(endless)"};
    keys.push_back(textOf(TarnCef_paramIteratorGetName(it, key.get())));
    TarnCef_paramIteratorNext(it);
  }
  return keys;
}

// Begin and end of a scene walk and of a parameter walk.
struct WalkHandles {
  TarnCefSceneIterator it = nullptr;
  TarnCefSceneIterator end = nullptr;
  TarnCefParamIterator param = nullptr;
  TarnCefParamIterator paramEnd = nullptr;

  void makeOn(TarnCefScene* scene, TarnCefPlugin* plugin) {
    it = TarnCef_sceneBegin(scene);
    end = TarnCef_sceneEnd(scene);
    param = TarnCef_pluginBeginParams(scene, plugin);
    paramEnd = TarnCef_pluginEndParams(scene, plugin);
  }
  // The first calls of a thread the iterators were handed to: their levels become its own.
  void takeOver() const {
    TarnCef_sceneIteratorIsEqual(it, end);
    TarnCef_paramIteratorIsEqual(param, paramEnd);
  }
  void deleteAll() const {
    TarnCef_sceneIteratorDelete(it);
    TarnCef_sceneIteratorDelete(end);
    TarnCef_paramIteratorDelete(param);
    TarnCef_paramIteratorDelete(paramEnd);
  }
};

// Iterators whose maker ended stand past their end, once their levels went with the maker: the
// documented walk bounded by them ends, and two such iterators compare equal, as one of them and
// any iterator past its end do. An iterator the walking thread used before the maker ended keeps
// its level and walks on to the end, where it meets the given-back end.
TEST_F(IteratorHandOver, TheDocumentedWalkEndsOnIteratorsWhoseMakerEnded) {
  TarnCefPlugin* plugin = newPlugin("/a", "BRDFDiffuse");
  newPlugin("/b", "BRDFDiffuse");
  std::vector<std::string> keys;
  {
    OwnedParamIterator it(TarnCef_pluginBeginParams(scene, plugin));
    OwnedParamIterator end(TarnCef_pluginEndParams(scene, plugin));
    keys = documentedWalk(it.get(), end.get());
  }
  ASSERT_FALSE(keys.empty());
  const std::vector<std::string> names = {"/a", "/b"};

  struct Case {
    const char* name;
    bool beginsUsedFirst;  // this thread used both begins before the maker ended
  };
  const Case cases[] = {{"no iterator used before the maker ended", false},
                        {"the begins used before the maker ended", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalkHandles handles;
    std::promise<void> made;
    std::promise<void> used;
    std::thread maker([&, usedSeen = used.get_future()] {
      handles.makeOn(scene, plugin);
      made.set_value();
      if (c.beginsUsedFirst) usedSeen.wait();
    });
    made.get_future().wait();
    if (c.beginsUsedFirst) {
      // The maker still waits: this thread's calls take the levels of the begins over.
      EXPECT_EQ(pluginName(TarnCef_sceneIteratorDeref(handles.it)), "/a");
      EXPECT_TRUE(TarnCef_paramIteratorIsEqual(handles.param, handles.param));
      used.set_value();
    }
    maker.join();

    OwnedSceneIterator liveEnd(TarnCef_sceneEnd(scene));
    OwnedSceneIterator liveBegin(TarnCef_sceneBegin(scene));
    EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(handles.end, liveEnd.get()));
    EXPECT_FALSE(TarnCef_sceneIteratorIsEqual(handles.end, liveBegin.get()));
    EXPECT_TRUE(TarnCef_paramIteratorIsEqual(handles.paramEnd, handles.paramEnd));
    EXPECT_EQ(documentedWalk(handles.it, handles.end),
              c.beginsUsedFirst ? names : std::vector<std::string>{});
    EXPECT_EQ(documentedWalk(handles.param, handles.paramEnd),
              c.beginsUsedFirst ? keys : std::vector<std::string>{});
    EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(handles.it, handles.end));
    EXPECT_TRUE(TarnCef_sceneIteratorIsEqual(handles.end, handles.it));
    EXPECT_EQ(TarnCef_sceneIteratorDeref(handles.it), nullptr);
    liveBegin.reset();
    liveEnd.reset();
    handles.deleteAll();
    EXPECT_TRUE(lockFreeForOthers(scene));
  }
}

// The thread handed the iterators walks them and reads each plugin it meets (its name, class,
// values, typed values, JSON, also through the scene), and each parameter's plugin value, while the
// maker waits for it, after the maker ended, and while the maker keeps its own TarnCef_sceneLock:
// no read waits for the maker.
TEST_F(IteratorHandOver, TheThreadHandedAnIteratorReadsThePluginsItDereferences) {
  TarnCefPlugin* plugin = newPlugin("/a", "BRDFDiffuse");
  newPlugin("/b", "BRDFDiffuse");
  ASSERT_TRUE(TarnCef_pluginSetParam(scene, plugin, "roughness", "0.5"));
  ASSERT_TRUE(TarnCef_pluginSetUserData(scene, plugin, "note", "kept"));
  std::vector<std::string> keys;
  {
    OwnedParamIterator it(TarnCef_pluginBeginParams(scene, plugin));
    OwnedParamIterator end(TarnCef_pluginEndParams(scene, plugin));
    keys = documentedWalk(it.get(), end.get());
  }

  struct Case {
    const char* name;
    bool makerEnds;       // the maker ends once the walker used the iterators
    bool makerKeepsLock;  // the maker holds TarnCef_sceneLock until the walker is done
  };
  const Case cases[] = {{"the maker waits meanwhile", false, false},
                        {"the maker ended", true, false},
                        {"the maker keeps a lock of its own", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WalkHandles handles;
    std::promise<void> handed;
    std::promise<void> used;
    std::promise<void> walked;
    std::promise<void> makerEnded;
    std::future<void> handedSeen = handed.get_future();
    std::future<void> makerEndedSeen = makerEnded.get_future();
    bool walkerDone = false;
    std::thread maker([&, usedSeen = used.get_future(), walkedSeen = walked.get_future()] {
      if (c.makerKeepsLock) TarnCef_sceneLock(scene);
      handles.makeOn(scene, plugin);
      handed.set_value();
      usedSeen.wait();
      if (c.makerEnds) return;
      // Should a read hang, the maker's end after the generous wait lets it go on, and fail.
      walkerDone = walkedSeen.wait_for(kGenerous) == std::future_status::ready;
      if (c.makerKeepsLock) TarnCef_sceneUnlock(scene);
    });

    std::vector<std::string> walkedNames;
    std::vector<std::string> values;
    std::thread walker([&] {
      handedSeen.wait();
      handles.takeOver();
      used.set_value();
      if (c.makerEnds) makerEndedSeen.wait();
      OwnedString text = newString();
      for (int steps = 0; !TarnCef_sceneIteratorIsEqual(handles.it, handles.end) && steps < 8;
           ++steps, TarnCef_sceneIteratorNext(handles.it)) {
        TarnCefPlugin* met = TarnCef_sceneIteratorDeref(handles.it);
        const std::string name = textOf(TarnCef_pluginGetName(met, text.get()));
        walkedNames.push_back(name);
        values.push_back(textOf(TarnCef_pluginGetClass(met, text.get())));
        float roughness = -1;
        EXPECT_TRUE(TarnCef_pluginGetTypedValueFloat(met, "roughness", &roughness, 0)) << name;
        EXPECT_TRUE(TarnCef_pluginGetJSON(met, text.get())) << name;
        EXPECT_EQ(TarnCef_sceneGetPlugin(scene, name.c_str()), met);
      }
      EXPECT_TRUE(TarnCef_pluginGetUserData(plugin, "note", text.get()));
      values.push_back(textOf(text));
      OwnedString key = newString();
      for (int steps = 0;
           !TarnCef_paramIteratorIsEqual(handles.param, handles.paramEnd) && steps < kWalkBound;
           ++steps, TarnCef_paramIteratorNext(handles.param)) {
        TarnCef_paramIteratorGetName(handles.param, key.get());
        EXPECT_TRUE(TarnCef_pluginGetParam(plugin, TarnCef_stringCStr(key.get()), text.get()));
        if (textOf(key) == "roughness") values.push_back(textOf(text));
      }
      handles.deleteAll();
      walked.set_value();
    });
    maker.join();
    makerEnded.set_value();
    walker.join();

    if (!c.makerEnds) {
      EXPECT_TRUE(walkerDone) << "a read waited for the maker";
    }
    EXPECT_EQ(walkedNames, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(values, (std::vector<std::string>{"BRDFDiffuse", "BRDFDiffuse", "kept", "0.5"}));
    EXPECT_TRUE(lockFreeForOthers(scene));
  }
}

// The maker edits the scene while the thread it handed its iterators to walks them and reads the
// plugins it meets. When the maker keeps no other level, its edits wait until the walker deleted
// the iterators: the walk meets the plugins as they were. When it keeps an iterator of its own, the
// two take turns call by call: the walk goes on across the maker's changes, never at the same time
// as one (ThreadSanitizer watches both).
TEST_F(IteratorHandOver, TheMakersEditsWaitOrTakeTurnsWithTheHandedWalk) {
  struct Case {
    const char* name;
    bool makerKeepsItsOwn;
  };
  const Case cases[] = {{"the maker keeps no other level", false},
                        {"the maker keeps an iterator of its own", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TarnCef_sceneClear(scene);
    std::vector<std::string> original;
    for (int i = 0; i < 20; ++i) {
      original.push_back("/p" + std::to_string(10 + i));
      newPlugin(original.back().c_str(), "BRDFDiffuse");
    }
    TarnCefPlugin* first = TarnCef_sceneGetPlugin(scene, "/p10");

    WalkHandles handles;
    std::promise<void> handed;
    std::promise<void> used;
    std::future<void> handedSeen = handed.get_future();
    std::atomic<bool> walkerDeleted{false};
    bool editReturnedBeforeTheDeletion = false;
    std::thread maker([&, usedSeen = used.get_future()] {
      OwnedSceneIterator own;
      if (c.makerKeepsItsOwn) own.reset(TarnCef_sceneBegin(scene));
      handles.makeOn(scene, first);
      handed.set_value();
      usedSeen.wait();
      for (int i = 0; i < 20; ++i) {
        const std::string made = "/q" + std::to_string(i);
        EXPECT_NE(TarnCef_sceneNewPlugin(scene, made.c_str(), "BRDFDiffuse", 0), nullptr);
        if (!c.makerKeepsItsOwn && !walkerDeleted) editReturnedBeforeTheDeletion = true;
        TarnCefPlugin* going = TarnCef_sceneGetPlugin(scene, original[size_t(i)].c_str());
        EXPECT_TRUE(TarnCef_pluginSetParam(scene, going, "roughness", "0.25"));
        EXPECT_TRUE(TarnCef_sceneRenamePlugin(scene, made.c_str(), (made + "r").c_str()));
        EXPECT_TRUE(TarnCef_sceneDeletePlugin(scene, (made + "r").c_str()));
        EXPECT_TRUE(TarnCef_sceneDeletePlugin(scene, original[size_t(i)].c_str()));
      }
      if (own) TarnCef_sceneIteratorNext(own.get());
    });

    std::vector<std::string> walked;
    std::thread walker([&] {
      handedSeen.wait();
      handles.takeOver();
      used.set_value();
      OwnedString text = newString();
      for (int steps = 0;
           !TarnCef_sceneIteratorIsEqual(handles.it, handles.end) && steps < kWalkBound;
           ++steps, TarnCef_sceneIteratorNext(handles.it)) {
        TarnCefPlugin* met = TarnCef_sceneIteratorDeref(handles.it);
        if (!met) continue;  // deleted by the maker under the walk
        walked.push_back(textOf(TarnCef_pluginGetName(met, text.get())));
        TarnCef_pluginGetParam(met, "roughness", text.get());
        for (int steps2 = 0;
             !TarnCef_paramIteratorIsEqual(handles.param, handles.paramEnd) && steps2 < kWalkBound;
             ++steps2, TarnCef_paramIteratorNext(handles.param))
          TarnCef_paramIteratorGetValue(handles.param, text.get());
      }
      walkerDeleted = true;
      handles.deleteAll();
    });
    walker.join();
    maker.join();

    EXPECT_FALSE(editReturnedBeforeTheDeletion) << "the maker edited under the handed walk";
    if (c.makerKeepsItsOwn) {
      // Each plugin met once at most, in name order; the later ones may have gone meanwhile.
      EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
      EXPECT_EQ(std::adjacent_find(walked.begin(), walked.end()), walked.end());
    } else {
      EXPECT_EQ(walked, original);
    }
    EXPECT_EQ(TarnCef_sceneGetPlugin(scene, "/p10"), nullptr);
    EXPECT_TRUE(lockFreeForOthers(scene));
  }
}

}  // namespace
}  // namespace TarnCef::testing
