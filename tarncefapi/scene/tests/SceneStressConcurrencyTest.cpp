// Thread safety of the scene model: a host thread and a UI poll thread working on the same scenes,
// typed access against the scene lock, and the helpers that two threads run at once.
#include "scene/FileHelpers.h"

#include "SceneTestHelpers.h"
#include "scene/PluginMeta.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <random>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

using testing::putParam;

class CountingEventSink : public HostEventSink {
 public:
  void fireEventList(const std::string& name, const std::vector<std::string>& args,
                     bool synchronous) override {
    EXPECT_FALSE(synchronous);
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(args.empty());
    count.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<long> count{0};
};

class CountingRenameObserver : public PluginRenameObserver {
 public:
  void renamePlugin(const std::string&, const std::string&) override {
    count.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<long> count{0};
};

// One thread's share of the mixed operations; every scene it works on is held by a counted
// reference for the duration of the operation, as the library's own threads do.
void runMixedOperations(unsigned seed, int operations, std::atomic<long>& done) {
  SceneManager& manager = getSceneManager();
  std::mt19937 random(seed);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const sceneNames[] = {"stress-0", "stress-1", "stress-2"};
  const char* const classes[][2] = {
      {"BRDFTarnMtl", "brdf"}, {"MtlSingleBRDF", "material"}, {"TexBitmap", "texture"}};

  for (int i = 0; i < operations; ++i) {
    const std::string sceneName = sceneNames[pick(3)];
    const std::string name = "/p" + std::to_string(pick(24));
    const std::string other = "/p" + std::to_string(pick(24));
    const int op = pick(14);
    if (op == 13) {  // new / delete scene, change the active scene
      switch (pick(3)) {
        case 0:
          manager.deleteScene(sceneName);
          break;
        case 1:
          manager.newScene(sceneName, pick(2) == 0);
          break;
        default:
          manager.setActive(sceneName);
          break;
      }
      done.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    SceneRef scene =
        pick(4) == 0 ? manager.acquireActive() : manager.acquireOrCreate(sceneName, false);
    if (!scene) scene = manager.acquireOrCreate(sceneName, false);
    switch (op) {
      case 0:
      case 1: {  // create, sometimes with a child
        const auto& cls = classes[pick(3)];
        scene->newPlugin(cls[0], name, cls[1], false);
        if (pick(2) == 0) scene->newPlugin("TexBitmap", name + "/c", "texture", false);
        break;
      }
      case 2:  // set through the container
        scene->setParam(name, "reflect_glossiness", std::to_string(pick(100)) + ".5");
        scene->setParam(name, "bump_map", other);
        scene->setParam(name, "brdf", other + "/c");
        scene->setUserData(name, "note", "x");
        break;
      case 3: {  // typed access on a record held by reference
        PluginRef plugin = scene->findPluginRef(name);
        if (plugin) {
          plugin->setFloat("reflect_glossiness", 0.25f, true);
          plugin->writeText("label", "text", true);
          float value = 0;
          plugin->getFloat("reflect_glossiness", value, true);
          TarnCefColor color{};
          plugin->readColor("diffuse", color, false);
          std::string json;
          plugin->toJson(json);  // while the other thread may rename or change it
          EXPECT_EQ(json.rfind("{\"name\":\"/", 0), 0u) << json;
        }
        break;
      }
      case 4: {  // get
        std::string value;
        scene->getParam(name, "reflect_glossiness", value);
        scene->getUserData(name, "note", value);
        bool flag = false;
        scene->getNoExport(name, flag);
        scene->hasPlugin(other);
        break;
      }
      case 5:  // delete
        scene->deletePlugin(name, true, pick(2) == 0, pick(2) == 0);
        break;
      case 6: {  // iterate under the lock, as a scene iterator does
        CriticalSectionLock guard(scene->criticalSection());
        size_t total = 0;
        for (const auto& [key, plugin] : scene->plugins(guard))
          total += key.size() + plugin->params(guard).size();
        EXPECT_GE(total, scene->plugins(guard).size());
        break;
      }
      case 7: {  // dependencies and children
        PluginContainer::PluginList list;
        scene->getDependencies(name, list);
        list = scene->getChildren(name);
        std::map<std::string, PluginRef> map;
        scene->collectDependencyMap(other, map);
        break;
      }
      case 8:
        scene->purgeByNames({name, other}, true);
        break;
      case 9:
        scene->deleteByType(pick(2) == 0 ? "texture" : "material", true);
        break;
      case 10:
        scene->renamePlugin(name, other, true);
        break;
      case 11:
        scene->setNoExport(name, pick(2) == 0);
        break;
      default:
        if (pick(50) == 0) scene->clear();
        break;
    }
    done.fetch_add(1, std::memory_order_relaxed);
  }
}

TEST(SceneStress, HostAndPollThreadsShareScenes) {
  CountingEventSink sink;
  CountingRenameObserver renames;
  setHostEventSink(&sink);
  setPluginRenameObserver(&renames);

  constexpr int perThread = 50000;
  std::atomic<long> done{0};
  std::thread host(runMixedOperations, 1u, perThread, std::ref(done));
  std::thread poll(runMixedOperations, 2u, perThread, std::ref(done));
  host.join();
  poll.join();

  setHostEventSink(nullptr);
  setPluginRenameObserver(nullptr);
  EXPECT_EQ(done.load(), 2L * perThread);
  EXPECT_GT(sink.count.load(), 0);
  EXPECT_GT(renames.count.load(), 0);
  getSceneManager().clearAll();
}

// True while the thread tid sleeps in the kernel on a futex word inside the object at `object`
// of `size` bytes: /proc shows the system call a blocked thread waits in, with its arguments (the
// first is the word's address).
bool sleepsOnFutexIn(pid_t tid, const void* object, size_t size) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  std::string address;
  if (!(file >> number >> address) || number != SYS_futex) return false;
  const uintptr_t word = std::strtoull(address.c_str(), nullptr, 16);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(object);
  return word >= begin && word < begin + size;
}

// The write is known to wait on the scene's lock (its thread sleeps on a word of that lock) before
// the lock is released; without the lock it would finish instead.
TEST(SceneStress, TypedAccessWaitsForTheSceneLock) {
  SceneRef scene(new Scene("typed-lock"));
  PluginRef plugin(scene->newPlugin("BRDFTarnMtl", "/m", "brdf", false));
  std::atomic<bool> written{false};
  std::atomic<pid_t> writerId{0};
  // Its waiters sleep on a word inside the lock.
  const CriticalSection& lock = scene->criticalSection();

  scene->lock();
  std::thread writer([&] {
    writerId = static_cast<pid_t>(::syscall(SYS_gettid));
    plugin->setFloat("reflect_glossiness", 0.5f, true);
    written = true;
  });
  bool waiting = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!waiting && !written.load() && std::chrono::steady_clock::now() < deadline) {
    const pid_t id = writerId.load();
    waiting = id != 0 && sleepsOnFutexIn(id, &lock, sizeof lock);
    if (!waiting) std::this_thread::yield();
  }
  EXPECT_TRUE(waiting) << "the write must wait while another thread holds the scene";
  EXPECT_FALSE(written.load());
  scene->unlock();
  writer.join();
  EXPECT_TRUE(written.load());
  std::string value;
  EXPECT_TRUE(scene->getUserData("/m", "reflect_glossiness", value));
  EXPECT_EQ(value, "0.5");
}

TEST(SceneStress, JsonOfARecordWhileAnotherThreadRenamesIt) {
  SceneRef scene(new Scene("json-rename"));
  PluginRef plugin(scene->newPlugin("BRDFTarnMtl", "/a", "brdf", false));
  putParam(*plugin, "label", "x");
  std::atomic<bool> stop{false};
  std::thread renamer([&] {
    for (int i = 0; i < 2000; ++i) {
      scene->renamePlugin(i % 2 == 0 ? "/a" : "/renamed-a", i % 2 == 0 ? "/renamed-a" : "/a",
                          false);
      scene->setParam(i % 2 == 0 ? "/renamed-a" : "/a", "label", std::to_string(i));
    }
    stop = true;
  });
  int wrong = 0;
  while (!stop.load()) {
    std::string json;
    plugin->toJson(json);
    if (json.rfind("{\"name\":\"/a\",", 0) != 0 && json.rfind("{\"name\":\"/renamed-a\",", 0) != 0)
      ++wrong;
  }
  renamer.join();
  EXPECT_EQ(wrong, 0);
}

// A record keeps what one container's index knows of it inside itself: the owner's thread makes,
// links and deletes records while another thread shares each into a scene of its own and takes it
// out again, so that the two indexes take and give back the record's own state at the same time
// (the sanitizer of threads tells when the claim is not one step). Both indexes still answer right.
TEST(SceneStress, RecordsSharedByASceneOnAnotherThread) {
  SceneRef owner(new Scene("sharing-owner"));
  SceneRef sharing(new Scene("sharing-other"));
  owner->newPlugin("BRDFTarnMtl", "/b", "brdf", false);
  constexpr int kRounds = 2000;
  std::atomic<bool> stop{false};
  std::atomic<int> shared{0};
  std::thread sharer([&] {
    while (!stop.load()) {
      PluginRef record = owner->findPluginRef("/m");
      if (!record) continue;
      sharing->shareRecord(record);
      // No values are read: the owner's thread writes them under its own lock.
      if (sharing->deletePlugin("/m", false, false, false)) shared.fetch_add(1);
    }
  });
  int wrong = 0;
  for (int i = 0; i < kRounds; ++i) {
    PluginRef made(owner->newPlugin("MtlSingleBRDF", "/m", "material", false));
    if (!made || !owner->setParam("/m", "brdf", "/b")) ++wrong;
    CriticalSectionLock held(owner->criticalSection());
    std::vector<Plugin*> referrers;
    owner->referrersOf(held, "/b", referrers);
    if (referrers.size() != 1 || referrers.front() != made.get()) ++wrong;
    if (!owner->deletePlugin("/m", false, true, false)) ++wrong;
  }
  stop = true;
  sharer.join();
  EXPECT_EQ(wrong, 0);
  CriticalSectionLock held(sharing->criticalSection());
  std::vector<Plugin*> referrers;
  sharing->referrersOf(held, "/b", referrers);
  EXPECT_TRUE(referrers.empty()) << "the sharing scene holds no record any more";
  // How often the threads met depends on the machine; it is printed, not asserted.
  std::printf("records shared by the other thread: %d of %d\n", shared.load(), kRounds);
}

TEST(SceneStress, FileNameOfPathOnTwoThreads) {
  auto run = [](const std::string& path, const std::string& expected, std::atomic<int>& wrong) {
    for (int i = 0; i < 20000; ++i) {
      if (fileNameOfPath(path) != expected) ++wrong;
    }
  };
  std::atomic<int> wrong{0};
  std::thread a(run, "C:\\maps\\first_texture.png", "first_texture.png", std::ref(wrong));
  std::thread b(run, "/other/folder/second.jpg", "second.jpg", std::ref(wrong));
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(SceneStress, MetadataFirstUseFromManyThreads) {
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 200; ++i) {
        const ParamInfo* info = getPluginMeta("BRDFLayered", "brdfs");
        if (!info || !info->isList || pluginMetaVersion() != 8) ++wrong;
      }
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace TarnCef
