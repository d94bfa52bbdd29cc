// The scene model with many plugins, at three sizes a decade apart each, our time per plugin
// beside a reference measured in the same rounds (Rounds.h):
// - plugin JSON read back into a fresh scene (materials, each referring to a BRDF of its own),
//   beside the JSON library parsing the same text;
// - deleteByType of N textures while as many materials refer to them, and purgeByNames of the
//   same textures where half are referred to, beside releasing the same N textures where they
//   stand among the materials (the records the deletion frees, at the same places in memory, with
//   no search and no reference to clear: the goal's reference), beside releasing a scene of N
//   textures alone (as many records, made one after another and so lying together: what the
//   places of the records cost shows between the two), beside one walk over the records they
//   visit, and beside creating the scene they start from (the N textures and N materials, 2N
//   plugins);
// - plugins created without a name (the factory numbers them after their class), beside the same
//   plugins created under names of their own.
// Every timed part but the plugin creations starts with emptied caches. The JSON read-back and the
// creations run 7 rounds after an untimed one; the deletions and their references 15 rounds (7 at
// the largest size), a round running each once, the first of a round moving one place on each
// time. Prints the median times per plugin, the medians of the per-round ratios with their spread,
// the page faults, the per-plugin growth from the smallest size to the largest and the peak
// memory. The benchmark stays on the processor it starts on, so that ours and the references run
// on the same one.
//
// Instruction counts, which the machine's load does not move: `--count=SIDE:N` runs one deletion
// side (deleteByType, purgeByNames, releaseInPlace or release) once on N textures, its work alone
// inside the function countedWork, for callgrind to count: run
//   ./bench_scene_scale --count=deleteByType:16000
// under "valgrind --tool=callgrind --collect-atstart=no --toggle-collect=countedWork" ("Collected"
// over N is the count per texture).
#include "Rounds.h"
#include "scene/CriticalSectionLock.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <picojson.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TarnCef::Scene;
using TarnCef::SceneRef;

const std::vector<long> kJsonSizes = {10000, 100000, 1000000};
const std::vector<long> kDeleteSizes = {1600, 16000, 160000};
const std::vector<long> kNameSizes = {160, 1600, 16000};

std::string numbered(const char* prefix, long i) {
  char name[48];
  std::snprintf(name, sizeof name, "/%s%07ld", prefix, i);
  return name;
}

// The JSON of `count` plugins: pairs of a material and the BRDF it refers to.
std::string pluginsJson(long count) {
  SceneRef scene(new Scene("generate"));
  std::string made;
  for (long i = 0; i < count / 2; ++i) {
    scene->createPlugin("BRDFTarnMtl", numbered("brdf", i), made, false, false, true);
    scene->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true);
    scene->setParam(made, "brdf", numbered("brdf", i));
  }
  std::string text = "[";
  std::string one;
  for (long i = 0; i < count / 2; ++i) {
    for (const char* prefix : {"brdf", "mtl"}) {
      if (!scene->getPluginJson(numbered(prefix, i), one)) return std::string();
      if (text.size() > 1) text += ",";
      text += one;
    }
  }
  return text + "]";
}

// The JSON of `count` plugins, made when first asked for.
const std::string& jsonOf(long count) {
  static std::map<long, std::string> texts;
  auto it = texts.find(count);
  if (it == texts.end()) it = texts.emplace(count, pluginsJson(count)).first;
  return it->second;
}

constexpr int kRounds = 7;

double jsonReadBack(const std::string& text) {
  SceneRef scene(new Scene("load"));
  std::string mainName;
  TimedPart timed;
  const bool loaded = scene->loadJson(text, mainName, false, false);
  const double seconds = timed.stop();
  return loaded ? seconds : -1.0;
}

double jsonParse(const std::string& text) {
  picojson::value root;
  TimedPart timed;
  const std::string error = picojson::parse(root, text);
  const double seconds = timed.stop();
  return error.empty() ? seconds : -1.0;
}

// `count` textures and, when `referred`, one material per texture referring to it (every
// second one for `half`).
SceneRef texturesWithUsers(long count, bool referred, bool half) {
  SceneRef scene(new Scene("textures"));
  std::string made;
  for (long i = 0; i < count; ++i) {
    scene->createPlugin("TexBitmap", numbered("tex", i), made, false, false, true);
    if (!referred || (half && i % 2 == 1)) continue;
    scene->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true);
    scene->setParam(made, "brdf", numbered("tex", i));
  }
  return scene;
}

// The scene of a deletion side and its work on it: the timed runs below and --count share them.
struct DeletionCase {
  SceneRef scene;
  std::set<std::string> names;
  // A scene the work leaves alone (released after the timed part).
  SceneRef kept;
};

DeletionCase deleteByTypeCase(long size) { return {texturesWithUsers(size, true, false), {}, {}}; }
void deleteByTypeWork(DeletionCase& c) { c.scene->deleteByType("texture", false); }
bool deleteByTypeDone(DeletionCase& c) { return !c.scene->hasPlugin(numbered("tex", 0)); }

DeletionCase purgeByNamesCase(long size) {
  DeletionCase c{texturesWithUsers(size, true, true), {}, {}};
  for (long i = 0; i < size; ++i) c.names.insert(numbered("tex", i));
  return c;
}
void purgeByNamesWork(DeletionCase& c) { c.scene->purgeByNames(c.names, false); }
// The purge keeps the textures referred to and removes the others.
bool purgeByNamesDone(DeletionCase& c) {
  return c.scene->hasPlugin(numbered("tex", 0)) && !c.scene->hasPlugin(numbered("tex", 1));
}

DeletionCase releaseCase(long size) { return {texturesWithUsers(size, false, false), {}, {}}; }
void releaseWork(DeletionCase& c) { c.scene = SceneRef(); }

// The textures of deleteByType's scene where they stand: made in the same order, each beside its
// material as there, but the materials (and their values naming the textures) kept in a scene of
// their own, which outlives the release. Releasing the first frees the same records at the same
// places in memory as the deletion does, with no search and no reference to clear.
DeletionCase releaseInPlaceCase(long count) {
  DeletionCase c{SceneRef(new Scene("textures")), {}, SceneRef(new Scene("materials"))};
  std::string made;
  for (long i = 0; i < count; ++i) {
    c.scene->createPlugin("TexBitmap", numbered("tex", i), made, false, false, true);
    c.kept->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true);
    c.kept->setParam(made, "brdf", numbered("tex", i));
  }
  return c;
}

// One run of each deletion and its references at a size: each returns its seconds, negative when
// the run went wrong.
double deleteByTypeRun(long size) {
  DeletionCase c = deleteByTypeCase(size);
  TimedPart timed;
  deleteByTypeWork(c);
  const double seconds = timed.stop();
  return deleteByTypeDone(c) ? seconds : -1.0;
}

double purgeByNamesRun(long size) {
  DeletionCase c = purgeByNamesCase(size);
  TimedPart timed;
  purgeByNamesWork(c);
  const double seconds = timed.stop();
  return purgeByNamesDone(c) ? seconds : -1.0;
}

double releaseInPlaceRun(long size) {
  DeletionCase c = releaseInPlaceCase(size);
  TimedPart timed;
  releaseWork(c);
  return timed.stop();
}

double createRun(long size) {
  TimedPart timed;
  SceneRef scene = texturesWithUsers(size, true, false);
  return timed.stop();
}

// One walk over the scene a deletion visits: each plugin found again by its name and every value
// of its parameters and user data read. It touches the same records as the deletion, so it grows
// with the machine's caches and memory alone.
double walkRun(long size) {
  SceneRef scene = texturesWithUsers(size, true, false);
  TarnCef::CriticalSectionLock lock(scene->criticalSection());
  const auto& plugins = scene->plugins(lock);
  size_t bytes = 0;
  TimedPart timed;
  for (const auto& [name, plugin] : plugins) {
    if (plugins.find(name) == plugins.end()) continue;
    for (const auto& [key, value] : plugin->params(lock)) bytes += key.size() + value.size();
    for (const auto& [key, value] : plugin->userData(lock)) bytes += key.size() + value.size();
  }
  const double seconds = timed.stop();
  benchmark::DoNotOptimize(bytes);
  return seconds;
}

// The textures the deletion frees, released with a scene that holds only them: the same records
// and values freed, with no search and no reference to clear. It grows with the allocator and the
// machine's memory alone.
double releaseRun(long size) {
  DeletionCase c = releaseCase(size);
  TimedPart timed;
  releaseWork(c);
  return timed.stop();
}

double createMany(long count, bool named) {
  SceneRef scene(new Scene("names"));
  std::string made;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) {
    scene->createPlugin("TexBitmap", named ? numbered("tex", i) : std::string(), made, false, false,
                        true);
  }
  const double seconds = secondsSince(start);
  if (!named && made != "/TexBitmap" + std::to_string(count - 1)) return -1.0;
  return seconds;
}

const char* const kInPlaceTitle =
    "releasing the same N textures where they stand among the materials: the records the deletion "
    "frees, at the same places in memory";
const char* const kAloneTitle =
    "releasing a scene of N textures alone, made one after another: as many records, lying "
    "together in memory";

// Timed rounds of the deletions at a size: their runs take a millisecond or less below the largest.
int deletionRoundsAt(long size) { return size >= 100000 ? 7 : 15; }

}  // namespace

// The work of one --count run, alone between its entry and its return (outside the namespace and
// never inlined, so that callgrind's --toggle-collect finds it by this name).
extern "C" __attribute__((noinline)) void countedWork(const std::function<void()>& work) { work(); }

namespace {

// --count=SIDE:N: one run of the side on N textures, its work inside countedWork; 0 when it gave
// the right result, 1 when it went wrong, 2 for a side or size it does not know.
int countOnce(const char* spec) {
  const char* colon = std::strchr(spec, ':');
  const long size = colon ? std::atol(colon + 1) : 0;
  const std::string side = colon ? std::string(spec, colon) : std::string(spec);
  DeletionCase c;
  std::function<void()> work;
  std::function<bool()> done = [] { return true; };
  if (size > 0 && side == "deleteByType") {
    c = deleteByTypeCase(size);
    work = [&c] { deleteByTypeWork(c); };
    done = [&c] { return deleteByTypeDone(c); };
  } else if (size > 0 && side == "purgeByNames") {
    c = purgeByNamesCase(size);
    work = [&c] { purgeByNamesWork(c); };
    done = [&c] { return purgeByNamesDone(c); };
  } else if (size > 0 && side == "release") {
    c = releaseCase(size);
    work = [&c] { releaseWork(c); };
  } else if (size > 0 && side == "releaseInPlace") {
    c = releaseInPlaceCase(size);
    work = [&c] { releaseWork(c); };
  } else {
    std::fprintf(stderr,
                 "bench_scene_scale: --count takes deleteByType, purgeByNames, release or "
                 "releaseInPlace, a colon "
                 "and a number of textures\n");
    return 2;
  }
  countedWork(work);
  if (!done()) {
    std::fprintf(stderr, "bench_scene_scale: %s gave a wrong result\n", side.c_str());
    return 1;
  }
  std::printf("bench_scene_scale: %s of %ld textures ran once inside countedWork\n", side.c_str(),
              size);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--count=", 8) == 0) return countOnce(argv[i] + 8);
  }
  stayOnThisProcessor();
  const size_t sizes = sizesToRun(argc, argv);
  printRoundsNote(
      "JSON read-back, deletions and creations (the deletions: 15 rounds, 7 at the largest size)",
      kRounds);
  SizedResults json, deletions, names;
  bool ok = true;
  for (long n : firstSizes(kJsonSizes, sizes)) {
    const std::string& text = jsonOf(n);
    if (text.empty()) {
      std::fprintf(stderr,
                   "bench_scene_scale: no plugins made (is TarnPlugins.json beside the "
                   "program?)\n");
      return 1;
    }
    Rounds rounds(kRounds);
    rounds.add("loadJson", [&] { return jsonReadBack(text); });
    rounds.add("picojson", [&] { return jsonParse(text); });
    if (!(ok = runAtSize("bench_scene_scale", "JSON read-back", n, rounds, json))) break;
  }
  for (long n : firstSizes(kDeleteSizes, sizes)) {
    if (!ok) break;
    Rounds rounds(deletionRoundsAt(n));
    rounds.add("deleteByType", [n] { return deleteByTypeRun(n); });
    rounds.add("release", [n] { return releaseRun(n); });
    rounds.add("release in place", [n] { return releaseInPlaceRun(n); });
    rounds.add("purgeByNames", [n] { return purgeByNamesRun(n); });
    rounds.add("create", [n] { return createRun(n); });
    rounds.add("walk", [n] { return walkRun(n); });
    ok = runAtSize("bench_scene_scale", "deletions", n, rounds, deletions);
  }
  for (long n : firstSizes(kNameSizes, sizes)) {
    if (!ok) break;
    Rounds rounds(kRounds);
    rounds.add("unnamed", [n] { return createMany(n, false); });
    rounds.add("named", [n] { return createMany(n, true); });
    ok = runAtSize("bench_scene_scale", "numbered names", n, rounds, names);
  }
  printPaired("plugin JSON read back into a scene", "plugin", json, "loadJson", "picojson",
              "the JSON library parsing the same text");
  printPaired(
      "deleteByType of N textures, each referred to by a material (goal: ratio at least 0.83, "
      "within x1.2)",
      "texture", deletions, "deleteByType", "release in place", kInPlaceTitle);
  printPaired("purgeByNames of N textures, half referred to (goal: ratio at least 0.83)", "texture",
              deletions, "purgeByNames", "release in place", kInPlaceTitle);
  printPaired("deleteByType again", "texture", deletions, "deleteByType", "release", kAloneTitle);
  printPaired("purgeByNames again", "texture", deletions, "purgeByNames", "release", kAloneTitle);
  printPaired("deleteByType a third time", "texture", deletions, "deleteByType", "walk",
              "one walk over the records it visits");
  printPaired("purgeByNames a third time", "texture", deletions, "purgeByNames", "walk",
              "one walk over the records it visits");
  printPaired(
      "deleteByType a fourth time", "texture", deletions, "deleteByType", "create",
      "creating N textures and N materials, 2N plugins (the scene deleteByType starts from)");
  printPaired(
      "purgeByNames a fourth time", "texture", deletions, "purgeByNames", "create",
      "creating N textures and N materials, 2N plugins (the scene deleteByType starts from)");
  printPaired("plugins created without a name (numbered after their class)", "plugin", names,
              "unnamed", "named", "the same plugins under names of their own");
  printPeakMemory("bench_scene_scale");
  return ok ? 0 : 1;
}
