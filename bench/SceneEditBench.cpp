// Edits of one plugin at a time in a large scene, made through the C interface (TarnCef.h) as a
// host makes them, in scenes of 5 000, 50 000 and 500 000 plugins that the host built or loaded
// the same way:
// - built: TarnCef_sceneNewPlugin for every plugin and TarnCef_pluginSetParam for every reference;
// - loaded: TarnCef_sceneLoadJSON of the same plugins as one JSON array.
// A scene is thirds of BRDFs, materials each referring to a BRDF of its own, and nodes each
// referring to a material of their own, so that every deletion clears a reference and every rename
// rewrites one.
//
// On each scene, right after it was built or loaded: the first edit (TarnCef_sceneDeletePlugin or
// TarnCef_sceneRenamePlugin of one material, alternating from round to round), the second edit of
// the same kind timed alone the same way, then deletions of
// 1 % of the materials and renames of another 1 %, one call per material, then the reference:
// TarnCef_sceneClear of the same scene. Each timed part starts with emptied caches. A round does
// both scenes, the one of them done first alternating from round to round; 7 timed rounds follow
// an untimed one at every size (Rounds.h). A scene whose edit failed or left a wrong reference
// stops the benchmark.
//
// Prints, per size and per way the scene was made, the median of the per-round ratios (each
// ratio taken within one round) with their spread (the largest round's over the smallest's):
// - the first edit over the second;
// - a deletion and a rename over sceneClear's time per plugin;
// beside the median times themselves, the time per call of building and loading (sceneNewPlugin,
// pluginSetParam, sceneLoadJSON), the per-call growth from the smallest size to the largest, and
// the peak memory. The benchmark stays on the processor it starts on.
#include "Rounds.h"
#include "TarnCef.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The sizes; `--sizes=N` keeps the first N.
const std::vector<long> kSizes = {5000, 50000, 500000};
constexpr int kRounds = 7;

std::string numbered(const char* prefix, long i) {
  char name[48];
  std::snprintf(name, sizeof name, "/%s%07ld", prefix, i);
  return name;
}

long materialsOf(long size) { return size / 3; }

const char* const kSceneName = "edits";

TarnCefScene* freshScene() {
  if (TarnCefScene* old = TarnCef_sceneGet(kSceneName)) TarnCef_sceneDelete(old);
  return TarnCef_sceneNew(kSceneName, 0);
}

// The figures of one scene in one round.
struct SceneFigures {
  double makePerPlugin = 0;  // sceneNewPlugin per call (built) or sceneLoadJSON per plugin
  double setPerCall = 0;     // pluginSetParam per call (built only)
  double firstEdit = 0;
  double secondEdit = 0;  // the next call of the same kind, timed alone as the first
  double deletePerCall = 0;
  double renamePerCall = 0;
  double clearPerPlugin = 0;
};

// Builds the scene of `size` plugins through sceneNewPlugin and pluginSetParam, timing both.
TarnCefScene* buildScene(long size, SceneFigures& figures, bool& failed) {
  TarnCefScene* scene = freshScene();
  const long materials = materialsOf(size);
  std::vector<std::string> names[3];
  const char* const prefixes[3] = {"brdf", "mtl", "node"};
  for (int kind = 0; kind < 3; ++kind) {
    names[kind].reserve(static_cast<size_t>(materials));
    for (long i = 0; i < materials; ++i) names[kind].push_back(numbered(prefixes[kind], i));
  }
  std::vector<TarnCefPlugin*> mtls(static_cast<size_t>(materials));
  std::vector<TarnCefPlugin*> nodes(static_cast<size_t>(materials));
  {
    TimedPart timed;
    for (long i = 0; i < materials; ++i) {
      const size_t at = static_cast<size_t>(i);
      TarnCefPlugin* brdf = TarnCef_sceneNewPlugin(scene, names[0][at].c_str(), "BRDFLayered", 0);
      mtls[at] = TarnCef_sceneNewPlugin(scene, names[1][at].c_str(), "Mtl2Sided", 0);
      nodes[at] = TarnCef_sceneNewPlugin(scene, names[2][at].c_str(), "Mtl2Sided", 0);
      if (!brdf || !mtls[at] || !nodes[at]) failed = true;
    }
    figures.makePerPlugin = timed.stop() / static_cast<double>(3 * materials);
  }
  if (failed) return scene;
  TimedPart timed;
  for (long i = 0; i < materials; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (!TarnCef_pluginSetParam(scene, mtls[at], "front", names[0][at].c_str()) ||
        !TarnCef_pluginSetParam(scene, nodes[at], "front", names[1][at].c_str()))
      failed = true;
  }
  figures.setPerCall = timed.stop() / static_cast<double>(2 * materials);
  return scene;
}

// The JSON array of the scene's plugins, as the host reads them back one at a time.
std::string sceneJson(TarnCefScene* scene, long size, bool& failed) {
  TarnCefString one = TarnCef_stringNew("");
  std::string text = "[";
  for (long i = 0; i < materialsOf(size); ++i) {
    for (const char* prefix : {"brdf", "mtl", "node"}) {
      if (!TarnCef_sceneGetPluginJSON(scene, numbered(prefix, i).c_str(), one)) failed = true;
      if (text.size() > 1) text += ",";
      text += TarnCef_stringCStr(one);
    }
  }
  TarnCef_stringDelete(one);
  return text + "]";
}

// The JSON of `size` plugins, made when first asked for.
const std::string& jsonOf(long size, bool& failed) {
  static long madeFor = 0;
  static std::string text;
  if (madeFor != size) {
    SceneFigures ignored;
    TarnCefScene* scene = buildScene(size, ignored, failed);
    text = sceneJson(scene, size, failed);
    TarnCef_sceneDelete(scene);
    madeFor = size;
  }
  return text;
}

TarnCefScene* loadScene(long size, SceneFigures& figures, bool& failed) {
  const std::string& text = jsonOf(size, failed);
  TarnCefScene* scene = freshScene();
  TarnCefString error = TarnCef_stringNew("");
  TimedPart timed;
  const TarnCefPlugin* main = TarnCef_sceneLoadJSON(scene, text.c_str(), 0, error);
  figures.makePerPlugin = timed.stop() / static_cast<double>(3 * materialsOf(size));
  if (!main) {
    std::printf("the load failed: %s\n", TarnCef_stringCStr(error));
    failed = true;
  }
  TarnCef_stringDelete(error);
  return scene;
}

// The materials edited: 1 % of them, spread evenly; the deletions take the even ones among them,
// the renames the odd ones, and the first edit one material outside both.
std::vector<long> editedMaterials(long size, int parity) {
  std::vector<long> chosen;
  const long step = 50;
  for (long i = 1 + step * parity; i < materialsOf(size); i += 2 * step) chosen.push_back(i);
  return chosen;
}

// A node's reference after an edit of its material: the new name, or nothing after a deletion.
bool nodeNames(TarnCefScene* scene, long i, const std::string& expected) {
  TarnCefString value = TarnCef_stringNew("");
  const bool read =
      TarnCef_pluginGetParam(TarnCef_sceneGetPlugin(scene, numbered("node", i).c_str()), "front",
                             value) != 0;
  const bool right = read && expected == TarnCef_stringCStr(value);
  TarnCef_stringDelete(value);
  return right;
}

// The edits and the reference on a scene just made; the scene is deleted afterwards.
void editScene(TarnCefScene* scene, long size, bool firstIsRename, SceneFigures& figures,
               bool& failed) {
  {
    const std::string from = numbered("mtl", 0);
    const std::string to = numbered("first", 0);
    TimedPart timed;
    const TarnCefBool done = firstIsRename
                                 ? TarnCef_sceneRenamePlugin(scene, from.c_str(), to.c_str())
                                 : TarnCef_sceneDeletePlugin(scene, from.c_str());
    figures.firstEdit = timed.stop();
    if (!done || !nodeNames(scene, 0, firstIsRename ? to : std::string())) failed = true;
  }
  {
    // A later edit alone, under the same conditions (emptied caches, one call).
    const long second = materialsOf(size) - 1;
    const std::string from = numbered("mtl", second);
    const std::string to = numbered("second", second);
    TimedPart timed;
    const TarnCefBool done = firstIsRename
                                 ? TarnCef_sceneRenamePlugin(scene, from.c_str(), to.c_str())
                                 : TarnCef_sceneDeletePlugin(scene, from.c_str());
    figures.secondEdit = timed.stop();
    if (!done || !nodeNames(scene, second, firstIsRename ? to : std::string())) failed = true;
  }
  for (const bool rename : {false, true}) {
    const std::vector<long> chosen = editedMaterials(size, rename ? 1 : 0);
    std::vector<std::string> from, to;
    for (long i : chosen) {
      from.push_back(numbered("mtl", i));
      to.push_back(numbered("renamed", i));
    }
    TimedPart timed;
    for (size_t i = 0; i < from.size(); ++i) {
      const TarnCefBool done =
          rename ? TarnCef_sceneRenamePlugin(scene, from[i].c_str(), to[i].c_str())
                 : TarnCef_sceneDeletePlugin(scene, from[i].c_str());
      if (!done) failed = true;
    }
    const double perCall = timed.stop() / static_cast<double>(from.size());
    (rename ? figures.renamePerCall : figures.deletePerCall) = perCall;
    if (!nodeNames(scene, chosen.front(), rename ? to.front() : std::string())) failed = true;
  }
  TimedPart timed;
  TarnCef_sceneClear(scene);
  figures.clearPerPlugin = timed.stop() / static_cast<double>(size);
  TarnCef_sceneDelete(scene);
}

// The names of one way's figures in a round: "built ..." or "loaded ...", and the way's own
// name for the time per plugin of making the scene.
std::string figureName(const char* way, const char* figure) {
  return *figure ? std::string(way) + " " + figure : std::string(way);
}

// Keeps one scene's figures in the round's values under the way's name; the make figure is the
// side's own (returned).
double keep(const char* way, const SceneFigures& figures, RoundValues& values) {
  values[figureName(way, "set")] = figures.setPerCall;
  values[figureName(way, "first")] = figures.firstEdit;
  values[figureName(way, "second")] = figures.secondEdit;
  values[figureName(way, "delete")] = figures.deletePerCall;
  values[figureName(way, "rename")] = figures.renamePerCall;
  values[figureName(way, "clear")] = figures.clearPerPlugin;
  return figures.makePerPlugin;
}

// A figure's median over the rounds in microseconds, with its spread.
void printFigure(const RoundResults& r, const char* way, const char* figure, const char* label,
                 const char* unit) {
  const Spread f = r.figure(figureName(way, figure));
  std::printf("%s %8.3f us%s (x%.2f)", label, f.median * 1e6, unit, f.spread());
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  printRoundsNote(
      "edits one call at a time through the C interface in scenes built (sceneNewPlugin, "
      "pluginSetParam) or loaded (sceneLoadJSON) through it, beside sceneClear of the same scene "
      "and the second edit of the same kind",
      kRounds);
  std::printf(
      "  here each ratio is ours over its reference (first edit / second edit, a call / "
      "sceneClear's time per plugin): how many times the reference's time a call takes\n");
  const char* const ways[2] = {"built", "loaded"};
  SizedResults bySize;
  for (const long size : sizes) {
    Rounds rounds(kRounds);
    // The first edit alternates between a deletion and a rename from round to round, and differs
    // between the two scenes of a round.
    int turns[2] = {0, 1};
    for (int way = 0; way < 2; ++way) {
      rounds.add(ways[way], [&, way](RoundValues& values) -> double {
        bool failed = false;
        SceneFigures figures;
        const bool rename = (turns[way]++ % 2) == 1;
        TarnCefScene* scene =
            way == 0 ? buildScene(size, figures, failed) : loadScene(size, figures, failed);
        editScene(scene, size, rename, figures, failed);
        const double make = keep(ways[way], figures, values);
        return failed ? -1.0 : make;
      });
    }
    if (!runAtSize("bench_scene_edit", "edits", size, rounds, bySize)) return 1;
  }

  for (const auto& [size, r] : bySize) {
    std::printf("%7ld plugins\n", size);
    for (const char* way : ways) {
      if (way == ways[0]) {
        printFigure(r, way, "", "  built:  sceneNewPlugin", "/call");
        printFigure(r, way, "set", ", pluginSetParam", "/call");
      } else {
        printFigure(r, way, "", "  loaded: sceneLoadJSON", "/plugin");
      }
      std::printf("\n    ");
      printFigure(r, way, "first", "first edit", "");
      printFigure(r, way, "second", ", second", "");
      printFigure(r, way, "delete", "   later: delete", "/call");
      printFigure(r, way, "rename", ", rename", "/call");
      printFigure(r, way, "clear", "   sceneClear", "/plugin");
      std::printf("\n    first edit / second: ");
      printRatio(r.ratio(figureName(way, "first"), figureName(way, "second")));
      std::printf("\n    delete / sceneClear per plugin: ");
      printRatio(r.ratio(figureName(way, "delete"), figureName(way, "clear")));
      std::printf("\n    rename / sceneClear per plugin: ");
      printRatio(r.ratio(figureName(way, "rename"), figureName(way, "clear")));
      std::printf("\n");
    }
  }
  if (bySize.size() > 1) {
    const RoundResults& smallest = bySize.begin()->second;
    const RoundResults& largest = bySize.rbegin()->second;
    std::printf("\nper-call growth from %ld to %ld plugins (sceneClear per plugin beside it):\n",
                bySize.begin()->first, bySize.rbegin()->first);
    for (const char* way : ways) {
      const auto growth = [&](const char* figure) {
        const std::string name = figureName(way, figure);
        return largest.figure(name).median / smallest.figure(name).median;
      };
      std::printf(
          "  %-6s first edit x%.2f, delete x%.2f, rename x%.2f, %s x%.2f, sceneClear x%.2f\n", way,
          growth("first"), growth("delete"), growth("rename"),
          way == ways[0] ? "sceneNewPlugin" : "sceneLoadJSON",
          largest.figure(way).median / smallest.figure(way).median, growth("clear"));
    }
  }
  printPeakMemory("bench_scene_edit");
  return 0;
}
