// Loading tnopt and tnmat FILES as users do (the scene's loadTNopt and loadXmlFile: the file read,
// parsed, every plugin created with its defaults in the helper scene, its parameters checked and
// stored, its frames refreshed, the merge into the scene), beside, in the same run and on the same
// files:
// - pugixml parsing the file (load_file, default options): the bare parse of a fast parser;
// - a lean loader of our own: the file read, parsed by rapidxml as the scene's loader parses it,
//   and a flat record per plugin (name, class, every parameter's name and value text, all owned)
//   placed in a hash index by name: what a minimal loader that owns its texts costs.
// The files have 50, 500 and 5000 plugins (the tnopt: settings plugins of several classes; the
// tnmat: a multi-material over as many materials, each with a BRDF of its own), written by the
// library's own writer into a private folder of the benchmark's; the library is handed their
// Windows paths, as a host names them. The benchmark stays on the processor it starts on, so that
// ours and the references run on the same one. A file's load and its references are measured
// together in rounds, each running every one of them once, the first of a round moving one place
// on each time, after one untimed round (Rounds.h); each figure is the median of its 7 rounds,
// printed with the lowest and the highest, the processor's caches emptied before each run. Prints
// the time per plugin beside both references with the medians of the per-round ratios (reference
// time / ours: the rate of our load as a share of the reference's; goal for loadTNopt: at least
// 0.3 of pugixml's) with their spread, the per-item growth and the peak memory.
// Also saveTNmat of a material at the head of a reference chain of 500, 5000 and 50000 links
// (names running with the references, and against them), beside pugixml writing the same
// document (read from the file the first save wrote) to a file of its own, in rounds the same way.
// `--sizes=N` measures the first N sizes of each list only.
#include "Rounds.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The sizes; `--sizes=N` keeps the first N of each.
std::vector<long> kSizes = {50, 500, 5000};
std::vector<long> kChainSizes = {500, 5000, 50000};
constexpr int kRuns = 7;

std::unique_ptr<plat::testing::ScopedTempFolder> g_folder;
std::map<std::string, std::string> g_paths;  // by "tnopt/n" and "tnmat/n"

// Settings classes of the metadata with the values the generated plugins carry.
struct SettingsClass {
  const char* className;
  std::map<std::string, std::string> params;
};

const SettingsClass kClasses[] = {
    {"CameraPhysical",
     {{"f_number", "5.6"},
      {"shutter_speed", "125"},
      {"ISO", "200"},
      {"white_balance", "Color(1, 0.9, 0.8)"},
      {"up_vector", "Vector(0, 0, 1)"}}},
    {"SettingsOutput", {{"img_width", "1920"}, {"img_height", "1080"}, {"img_file", ""}}},
    {"SettingsDMCSampler", {{"adaptive_threshold", "0.005"}}},
    {"SettingsUnitsInfo", {{"meters_scale", "0.0254"}}},
    {"SettingsImageFilter", {{"filter_size", "2.5"}}},
    {"SettingsTFBChannels", {{"channels", "List(diffuse,reflect,normals)"}}},
};

std::string numbered(const char* prefix, long i) {
  char name[48];
  std::snprintf(name, sizeof name, "/%s%05ld", prefix, i);
  return name;
}

// A tnopt of `count` settings plugins, written by the library's own writer.
bool writeTnopt(long count, const std::string& path) {
  TarnCef::SceneRef scene(new TarnCef::Scene("generate"));
  for (long i = 0; i < count; ++i) {
    const SettingsClass& c = kClasses[i % (sizeof kClasses / sizeof kClasses[0])];
    std::string made;
    if (!scene->createPlugin(c.className, numbered(c.className, i), made, false, false, true))
      return false;
    for (const auto& [key, value] : c.params) scene->setParam(made, key, value);
  }
  return scene->saveTNopt(path);
}

// A tnmat of `count` plugins: a multi-material over (count - 1) / 2 materials, each with a BRDF.
bool writeTnmat(long count, const std::string& path) {
  TarnCef::SceneRef scene(new TarnCef::Scene("generate"));
  std::string made, list;
  for (long i = 0; i < (count - 1) / 2; ++i) {
    if (!scene->createPlugin("BRDFDiffuse", numbered("brdf", i), made, false, false, true) ||
        !scene->createPlugin("MtlSingleBRDF", numbered("mtl", i), made, false, false, true))
      return false;
    scene->setParam(made, "brdf", numbered("brdf", i));
    list += (list.empty() ? "" : ",") + made;
  }
  if (!scene->createPlugin("MtlMulti", "/Multi", made, false, false, true)) return false;
  scene->setParam(made, "mtls_list", "List(" + list + ")");
  return scene->saveTNmat(made, path, std::nullopt, std::nullopt);
}

// The whole file in binary.
std::string fileBytes(const std::string& path) {
  std::string text;
  if (plat::FileHandle file(std::fopen(path.c_str(), "rb")); file) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  }
  return text;
}

const std::string& pathOf(const char* kind, long count) {
  return g_paths[std::string(kind) + "/" + std::to_string(count)];
}

// One run of a load or a reference: its seconds, or -1 with the reason in `error`.
using Run = std::function<double(std::string& error)>;

double loadOnce(const std::string& windowsPath, bool tnopt, std::string& error) {
  TarnCef::SceneRef scene(new TarnCef::Scene("load"));
  std::string mainName;
  TimedPart timed;
  const bool loaded = tnopt ? scene->loadTNopt(windowsPath, false)
                            : scene->loadXmlFile(windowsPath, mainName, false);
  const double seconds = timed.stop();
  if (!loaded || (!tnopt && mainName != "/Multi")) {
    error = "the file did not load";
    return -1;
  }
  return seconds;
}

double pugixmlParseOnce(const std::string& path, std::string& error) {
  pugi::xml_document document;
  TimedPart timed;
  const auto result = document.load_file(path.c_str());
  const double seconds = timed.stop();
  if (!result) {
    error = "pugixml failed";
    return -1;
  }
  benchmark::DoNotOptimize(document.first_child());
  return seconds;
}

// The lean loader's record of one plugin.
struct LeanRecord {
  std::string name;
  std::string className;
  std::vector<std::pair<std::string, std::string>> values;
};

using XmlNode = rapidxml::xml_node<char>;

// The texts of the value's leaves joined by ",": a plain value is its text, a vector, colour or
// list the texts of its parts.
void leafTexts(const XmlNode* node, std::string& out) {
  bool any = false;
  for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
    if (child->type() == rapidxml::node_element) {
      any = true;
      leafTexts(child, out);
    }
  }
  if (any) return;
  if (!out.empty()) out += ',';
  out.append(node->value(), node->value_size());
}

std::string attributeOf(const XmlNode* node, const char* name) {
  const auto* attribute = node->first_attribute(name);
  return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

// Reads the file, parses it and keeps a record per asset; the number of records.
size_t leanLoad(const std::string& path, std::vector<LeanRecord>& records,
                std::unordered_map<std::string, size_t>& index) {
  std::string text = fileBytes(path);
  rapidxml::xml_document<char> document;
  document.parse<rapidxml::parse_no_data_nodes>(text.data());
  const XmlNode* root = document.first_node();
  for (const XmlNode* asset = root ? root->first_node("Asset") : nullptr; asset;
       asset = asset->next_sibling("Asset")) {
    const XmlNode* plugin = asset->first_node("plugin");
    const XmlNode* tarnplugin = plugin ? plugin->first_node("tarnplugin") : nullptr;
    if (!tarnplugin) continue;
    LeanRecord record;
    record.name = attributeOf(asset, "url");
    record.className = attributeOf(tarnplugin, "name");
    if (const XmlNode* parameters = tarnplugin->first_node("parameters")) {
      for (const XmlNode* parameter = parameters->first_node("parameter"); parameter;
           parameter = parameter->next_sibling("parameter")) {
        std::string value;
        if (const XmlNode* element = parameter->first_node("value")) leafTexts(element, value);
        record.values.emplace_back(attributeOf(parameter, "name"), std::move(value));
      }
    }
    if (index.emplace(record.name, records.size()).second) records.push_back(std::move(record));
  }
  return records.size();
}

double leanOnce(const std::string& path, std::string& error) {
  std::vector<LeanRecord> records;
  std::unordered_map<std::string, size_t> index;
  TimedPart timed;
  const size_t count = leanLoad(path, records, index);
  const double seconds = timed.stop();
  if (count == 0) {
    error = "the lean loader read nothing";
    return -1;
  }
  return seconds;
}

// A chain of `count` multi-materials, each naming the next; `against`: the names run the other way.
TarnCef::SceneRef makeChain(long count, bool against) {
  TarnCef::SceneRef scene(new TarnCef::Scene("chain"));
  auto nameOf = [count, against](long i) { return numbered("link", against ? count - 1 - i : i); };
  for (long i = 0; i < count; ++i) {
    scene->newPlugin("MtlMulti", nameOf(i), "material", false);
    if (i + 1 < count) scene->setParam(nameOf(i), "mtls_list", "List(" + nameOf(i + 1) + ")");
  }
  return scene;
}

std::string chainPath(long count, bool against) {
  return g_folder->file((against ? "against" : "with") + std::to_string(count) + ".tnmat");
}

// The rounds of each group, by size: "tnopt", "tnmat", "with" and "against" (the saves).
std::map<std::string, SizedResults> g_results;

// Runs every one of the named runs once per round (see Rounds.h) and keeps the results of the
// group at the size; false (with the error printed) when a run failed.
bool measureInRounds(const std::string& group, long size,
                     const std::vector<std::pair<std::string, Run>>& runs) {
  Rounds rounds(kRuns);
  std::string error;
  for (const auto& [name, run] : runs) {
    rounds.add(name, [&error, run = run]() -> double {
      const double seconds = run(error);
      return error.empty() ? seconds : -1.0;
    });
  }
  if (!rounds.run()) {
    std::fprintf(stderr, "bench_scene_files: %s at %ld: %s (%s)\n", group.c_str(), size,
                 rounds.error().c_str(), error.c_str());
    return false;
  }
  g_results[group][size] = rounds.results();
  return true;
}

// The loads of a kind and size beside their references.
bool measureLoads(const char* kind, long size) {
  const std::string& path = pathOf(kind, size);
  // The library is handed the file's Windows path, as a host names it.
  const std::string windowsPath = plat::toWindowsPath(path);
  const bool tnopt = std::string(kind) == "tnopt";
  return measureInRounds(
      kind, size,
      {{"load", [&](std::string& error) { return loadOnce(windowsPath, tnopt, error); }},
       {"pugixml", [&](std::string& error) { return pugixmlParseOnce(path, error); }},
       {"lean", [&](std::string& error) { return leanOnce(path, error); }}});
}

// The saves of a chain, the names with the references or against them, beside pugixml writing the
// document the first save wrote.
bool measureSaves(long count, bool against) {
  TarnCef::SceneRef scene = makeChain(count, against);
  const std::string head = numbered("link", against ? count - 1 : 0);
  const std::string path = chainPath(count, against);
  const std::string pugixmlPath = g_folder->file("pugixml" + std::to_string(count) + ".tnmat");
  pugi::xml_document document;
  bool read = false;
  return measureInRounds(
      against ? "against" : "with", count,
      {{"saveTNmat",
        [&](std::string& error) {
          TimedPart timed;
          const bool saved = scene->saveTNmat(head, path, std::nullopt, std::nullopt);
          const double seconds = timed.stop();
          if (!saved) error = "the chain was not saved";
          return saved ? seconds : -1;
        }},
       {"pugixml", [&](std::string& error) {
          // The untimed round saves the chain before the reference first runs.
          if (!read && !(read = static_cast<bool>(document.load_file(path.c_str())))) {
            error = "no saved chain to read";
            return -1.0;
          }
          TimedPart timed;
          const bool saved = document.save_file(pugixmlPath.c_str());
          const double seconds = timed.stop();
          if (!saved) error = "pugixml did not save";
          return saved ? seconds : -1;
        }}});
}

// Each figure's median with the lowest and highest of its rounds, in milliseconds.
void printSpread(const char* title, const SizedResults& bySize,
                 const std::vector<std::string>& names) {
  std::printf("\n%s: median [lowest, highest] of %d rounds, ms\n", title, kRuns);
  for (const auto& [size, r] : bySize) {
    std::printf("  %6ld", size);
    for (const std::string& name : names) {
      const Spread f = r.figure(name);
      std::printf("   %s %.3f [%.3f, %.3f]", name.c_str(), f.median * 1e3, f.lowest * 1e3,
                  f.highest * 1e3);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  stayOnThisProcessor();
  kSizes = firstSizes(kSizes, sizesToRun(argc, argv));
  kChainSizes = firstSizes(kChainSizes, sizesToRun(argc, argv));
  g_folder = std::make_unique<plat::testing::ScopedTempFolder>("bench-scene-files");
  for (long size : kSizes) {
    const std::string tnopt = g_folder->file("settings" + std::to_string(size) + ".tnopt");
    const std::string tnmat = g_folder->file("material" + std::to_string(size) + ".tnmat");
    if (!writeTnopt(size, tnopt) || !writeTnmat(size, tnmat)) {
      std::fprintf(stderr,
                   "bench_scene_files: cannot write the files of %ld plugins (is "
                   "TarnPlugins.json beside the program?)\n",
                   size);
      return 1;
    }
    g_paths["tnopt/" + std::to_string(size)] = tnopt;
    g_paths["tnmat/" + std::to_string(size)] = tnmat;
  }
  printRoundsNote("file loads and saves", kRuns);
  bool ok = true;
  for (long size : kSizes) {
    for (const char* kind : {"tnopt", "tnmat"}) ok = ok && measureLoads(kind, size);
  }
  for (long links : kChainSizes) {
    for (bool against : {false, true}) ok = ok && measureSaves(links, against);
  }

  for (const char* kind : {"tnopt", "tnmat"}) {
    std::printf("\n%s files (bytes:", kind);
    for (long size : kSizes) std::printf(" %zu", fileBytes(pathOf(kind, size)).size());
    std::printf(")\n");
  }
  printPaired("loadTNopt from a file (goal: ratio at least 0.3)", "plugin", g_results["tnopt"],
              "load", "pugixml", "pugixml parsing the same file");
  printPaired("loadTNopt from a file", "plugin", g_results["tnopt"], "load", "lean",
              "a lean loader: parse, a flat record per plugin, a hash index");
  printPaired("loadTNMat from a file", "plugin", g_results["tnmat"], "load", "pugixml",
              "pugixml parsing the same file");
  printPaired("loadTNMat from a file", "plugin", g_results["tnmat"], "load", "lean",
              "a lean loader: parse, a flat record per plugin, a hash index");
  printPaired("saveTNmat of a reference chain, names with the references", "link",
              g_results["with"], "saveTNmat", "pugixml", "pugixml writing the same document");
  printPaired("saveTNmat of a reference chain, names against the references", "link",
              g_results["against"], "saveTNmat", "pugixml", "pugixml writing the same document");
  printSpread("tnopt loads", g_results["tnopt"], {"load", "pugixml", "lean"});
  printSpread("tnmat loads", g_results["tnmat"], {"load", "pugixml", "lean"});
  printSpread("saveTNmat chains, names with the references", g_results["with"],
              {"saveTNmat", "pugixml"});
  printSpread("saveTNmat chains, names against the references", g_results["against"],
              {"saveTNmat", "pugixml"});
  printPeakMemory("bench_scene_files");
  g_folder.reset();
  return ok ? 0 : 1;
}
