// Loading a tnopt file of 50, 500 and 5000 settings plugins (as the writer makes it: each plugin's
// parameters as elements, numbers, colours, vectors and texts) into a fresh scene, beside pugixml
// parsing the same text, measured in the same run. Our figure is the whole load: parsing, every
// plugin created with its defaults in the helper scene, its parameters checked and stored, its
// frames refreshed, and the merge into the scene. Prints the time per plugin at each size, the
// ratio of our rate to pugixml's (goal: at least 0.8), the per-item growth and the peak memory.
// The bare rapidxml parse the load starts with (a copy of the text, parsed in place) is printed
// as well: the part of the load that no work on the plugins can take away.
#include "plat/FileHandle.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

const int kSizes[] = {50, 500, 5000};

// Settings classes of the metadata with the values the generated plugins carry.
struct SettingsClass {
  const char* className;
  const char* type;
  std::map<std::string, std::string> params;
};

const SettingsClass kClasses[] = {
    {"CameraPhysical",
     "settings",
     {{"f_number", "5.6"},
      {"shutter_speed", "125"},
      {"ISO", "200"},
      {"white_balance", "Color(1, 0.9, 0.8)"},
      {"up_vector", "Vector(0, 0, 1)"}}},
    {"SettingsOutput",
     "settings",
     {{"img_width", "1920"}, {"img_height", "1080"}, {"img_file", ""}}},
    {"SettingsDMCSampler", "settings", {{"adaptive_threshold", "0.005"}}},
    {"SettingsUnitsInfo", "settings", {{"meters_scale", "0.0254"}}},
    {"SettingsImageFilter", "image_filter", {{"filter_size", "2.5"}}},
    {"SettingsTFBChannels", "render_channel", {{"channels", "List(diffuse,reflect,normals)"}}},
};

// The text of a tnopt of `count` plugins, written by the library's own writer.
std::string generatedTnopt(int count) {
  TarnCef::SceneRef scene(new TarnCef::Scene("generate"));
  for (int i = 0; i < count; ++i) {
    const SettingsClass& c = kClasses[i % (sizeof kClasses / sizeof kClasses[0])];
    char name[40];
    std::snprintf(name, sizeof name, "/%s%05d", c.className, i);
    std::string made;
    if (!scene->createPlugin(c.className, name, made, false, false, true)) return std::string();
    for (const auto& [key, value] : c.params) scene->setParam(made, key, value);
  }
  const std::string path = "/tmp/bench_scene_files_" + std::to_string(count) + ".tnopt";
  if (!scene->saveTNopt(path)) return std::string();
  std::string text;
  if (plat::FileHandle file(std::fopen(path.c_str(), "rb")); file) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
  }
  std::remove(path.c_str());
  return text;
}

std::map<int, std::string> g_texts;
std::map<int, double> g_loadNs, g_pugiNs, g_rapidNs;

void BM_LoadTnopt(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& text = g_texts[count];
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TarnCef::SceneRef scene(new TarnCef::Scene("load"));
    std::string mainName;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = scene->updateXml(text, mainName, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (!loaded || scene->getPlugin(mainName) == nullptr) state.SkipWithError("load failed");
    scene = TarnCef::SceneRef();
    state.ResumeTiming();
  }
  g_loadNs[count] = 1e9 * seconds / static_cast<double>(state.iterations());
  state.counters["plugins"] = count;
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_PugixmlParse(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& text = g_texts[count];
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pugi::xml_document document;
    const auto result = document.load_buffer(text.data(), text.size());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) state.SkipWithError("pugixml failed");
    benchmark::DoNotOptimize(document.first_child());
  }
  g_pugiNs[count] = 1e9 * seconds / static_cast<double>(state.iterations());
  state.counters["plugins"] = count;
}

void BM_RapidxmlParse(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& text = g_texts[count];
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string copy = text;
    rapidxml::xml_document<char> document;
    document.parse<rapidxml::parse_default>(copy.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(document.first_node());
  }
  g_rapidNs[count] = 1e9 * seconds / static_cast<double>(state.iterations());
  state.counters["plugins"] = count;
}

// Each size's load right beside its references, so that a machine whose speed drifts during the
// run compares figures taken close together.
void registerBenchmarks() {
  for (int size : kSizes) {
    benchmark::RegisterBenchmark("BM_LoadTnopt", BM_LoadTnopt)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PugixmlParse", BM_PugixmlParse)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RapidxmlParse", BM_RapidxmlParse)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int size : kSizes) {
    g_texts[size] = generatedTnopt(size);
    if (g_texts[size].empty()) {
      std::fprintf(stderr,
                   "bench_scene_files: cannot generate the tnopt of %d plugins (is "
                   "TarnPlugins.json beside the program?)\n",
                   size);
      return 1;
    }
  }
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\ntnopt load (whole load) beside pugixml parsing the same text:\n");
  for (int size : kSizes) {
    const double ours = g_loadNs[size], pugi = g_pugiNs[size], rapid = g_rapidNs[size];
    if (ours <= 0 || pugi <= 0) continue;
    std::printf(
        "  %5d plugins, %8zu bytes: load %8.2f us/plugin, pugixml %6.3f us/plugin; "
        "rate ratio %.2f (goal >= 0.8); bare rapidxml parse %6.3f us/plugin\n",
        size, g_texts[size].size(), ours / size / 1000, pugi / size / 1000, pugi / ours,
        rapid / size / 1000);
  }
  const double first = g_loadNs[kSizes[0]] / kSizes[0];
  const double last = g_loadNs[kSizes[2]] / kSizes[2];
  if (first > 0) std::printf("per-item growth x%.2f from smallest to largest\n", last / first);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
