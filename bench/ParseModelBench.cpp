// Tarn.parse_model on generated models of 10^4, 10^5 and 10^6 triangles (10, 100 and 1000
// definitions of 100 faces of 12 corners each, 10 triangles a face) at 1, 2, 4 and 7 workers,
// beside the Ruby road (SketchUp's Ruby mesh of every face) over the same definitions, measured in
// the same rounds (Rounds.h: 7 after an untimed one, the first of a round moving one place on each
// time) in a Ruby interpreter embedded here with the SketchUp stand-in; the interpreter collects
// its garbage before each timed run. Prints the time per triangle beside the Ruby road's with the
// median of the per-round ratios (Ruby road / ours) and their spread, triangles per second, the
// scaling from 1 to 4 workers against the goal of 0.8 x linear (where the machine has at least 4
// processors; nproc is printed), the per-triangle growth and the peak memory. `--sizes=N` measures
// the first N sizes only.
#include "pim/BaseMeshTemplate.h"
#include "pim/GcProtect.h"
#include "pim/IntTable.h"
#include "pim/MaterialTable.h"
#include "pim/ModelTraversal.h"
#include "pim/RubyBoundary.h"
#include "pim/TarnImage.h"
#include "pim/VectorTable.h"

#include "plat/FileHandle.h"
#include "plat/Threads.h"

#include "Rounds.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<long> kDefinitions = {10, 100, 1000};
constexpr int kRounds = 7;
const int kWorkers[] = {1, 2, 4, 7};
constexpr int kFacesPerDefinition = 100;
constexpr int kCorners = 12;  // a fan of 10 triangles
constexpr int kTrianglesPerDefinition = kFacesPerDefinition * (kCorners - 2);

std::map<long, VALUE> g_models;  // by definition count; the stand-in keeps them for the process
std::string g_folder;

std::string writeModel(long definitions) {
  const std::string path = g_folder + "/model-" + std::to_string(definitions) + ".json";
  plat::FileHandle file(std::fopen(path.c_str(), "w"));
  if (!file) return "";
  FILE* out = file.get();
  std::fprintf(out, "{\"materials\": [{\"id\": 1}, {\"id\": 2}], \"definitions\": [");
  for (long d = 0; d < definitions; ++d) {
    std::fprintf(out, "%s{\"id\": %ld, \"entities\": {\"faces\": [", d ? "," : "", 10 + d);
    for (int f = 0; f < kFacesPerDefinition; ++f) {
      std::fprintf(out, "%s{\"front\": %d, \"back\": %s, \"outer\": [", f ? "," : "", 1 + f % 2,
                   f % 3 ? "2" : "null");
      for (int c = 0; c < kCorners; ++c) {
        const double angle = 2 * M_PI * c / kCorners;
        std::fprintf(out, "%s[%.6f,%.6f,%d]", c ? "," : "", std::cos(angle) * (1 + f),
                     std::sin(angle) * (1 + f), f);
      }
      std::fprintf(out, "]}");
    }
    std::fprintf(out, "]}}");
  }
  std::fprintf(out, "]}\n");
  if (!file.close()) return "";
  return path;
}

VALUE openModel(const std::string& path) {
  VALUE text = rb_str_new_cstr(path.c_str());
  return pim::protect(
      [&] { return rb_funcall(rb_path2class("Sketchup"), rb_intern("open_file"), 1, text); });
}

// Tarn.parse_model of the model on `workers` threads: its seconds, negative when it failed or
// made a wrong number of templates.
double parseWithWorkers(VALUE model, long definitions, size_t workers) {
  rb_gc_start();
  const auto start = std::chrono::steady_clock::now();
  try {
    VALUE result = pim::parseModelWithWorkers(model, workers);
    const double seconds = secondsSince(start);
    return RHASH_SIZE(result) == static_cast<size_t>(definitions) + 1 ? seconds : -1.0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_parse_model: %s\n", e.what());
    return -1;
  }
}

// The Ruby road: every definition's template read through SketchUp's Ruby mesh.
double rubyRoad(VALUE model) {
  VALUE list = pim::protect([&] { return rb_funcall(model, rb_intern("definitions"), 0); });
  rb_gc_start();
  const auto start = std::chrono::steady_clock::now();
  bool right = true;
  try {
    for (long i = 0; i < RARRAY_LEN(list); ++i) {
      VALUE built = pim::buildTemplate(rb_ary_entry(list, i), true);
      if (pim::meshTemplateRecord(built).faces->entries.size() !=
          size_t(kTrianglesPerDefinition) * 3)
        right = false;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_parse_model: %s\n", e.what());
    right = false;
  }
  const double seconds = secondsSince(start);
  RB_GC_GUARD(list);
  return right ? seconds : -1.0;
}

std::string workersName(int workers) {
  return std::to_string(workers) + (workers == 1 ? " worker" : " workers");
}

int runBenchmarks(int argc, char** argv) {
  char folder[] = "/tmp/bench-parse-model-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  g_folder = folder;
  VALUE path = rb_str_new_cstr(SKETCHUP_RUBY);
  int state = 0;
  rb_protect([](VALUE p) { return rb_require_string(p); }, path, &state);
  if (state) {
    std::fprintf(stderr, "cannot load the SketchUp stand-in %s\n", SKETCHUP_RUBY);
    return 1;
  }
  VALUE tarn = rb_define_module("Tarn");
  pim::defineIntTableClass(tarn);
  pim::defineVectorTableClass(tarn);
  pim::defineTarnImageClass(tarn);
  pim::defineMaterialTableClass(tarn);
  pim::defineBaseMeshTemplateClass(tarn);
  rb_define_const(tarn, "GC_PROTECT", pim::newGcProtectTable());
  const std::vector<long> sizes = firstSizes(kDefinitions, sizesToRun(argc, argv));
  for (long d : sizes) {
    const std::string file = writeModel(d);
    g_models[d] = openModel(file);
    rb_gc_register_address(&g_models[d]);
    std::remove(file.c_str());
  }
  ::rmdir(folder);

  printRoundsNote("Tarn.parse_model on 1, 2, 4 and 7 workers beside the Ruby road", kRounds);
  SizedResults bySize;  // by triangles
  for (long d : sizes) {
    const VALUE model = g_models[d];
    Rounds rounds(kRounds);
    for (int w : kWorkers) {
      rounds.add(workersName(w),
                 [model, d, w] { return parseWithWorkers(model, d, static_cast<size_t>(w)); });
    }
    rounds.add("Ruby road", [model] { return rubyRoad(model); });
    if (!runAtSize("bench_parse_model", "models", d * kTrianglesPerDefinition, rounds, bySize))
      return 1;
  }

  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("\nnproc: %ld (processors this process may use: %zu)\n", processors,
              plat::processCpus().size());
  for (int w : kWorkers) {
    printPaired(("Tarn.parse_model on " + workersName(w)).c_str(), "triangle", bySize,
                workersName(w), "Ruby road", "the Ruby road: SketchUp's Ruby mesh of every face");
  }
  std::printf("\ntriangles per second (medians of the rounds):\n");
  for (const auto& [triangles, r] : bySize) {
    std::printf("  %7ld triangles:", triangles);
    for (const std::string& side : {workersName(1), workersName(2), workersName(4), workersName(7),
                                    std::string("Ruby road")}) {
      std::printf(" %s %.2f M/s;", side.c_str(),
                  static_cast<double>(triangles) / r.figure(side).median / 1e6);
    }
    std::printf("\n");
  }
  if (!bySize.empty()) {
    const auto& [triangles, r] = *bySize.rbegin();
    std::printf(
        "scaling from 1 to 4 workers at %ld triangles (goal x%.1f, 0.8 x linear, where the "
        "machine has at least 4 processors%s): ",
        triangles, 0.8 * 4, processors < 4 ? "; this one has fewer" : "");
    printRatio(r.ratio(workersName(1), workersName(4)));
    std::printf("\n");
  }
  printPeakMemory("bench_parse_model");
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  ruby_sysinit(&argc, &argv);
  int result = 0;
  {
    RUBY_INIT_STACK;
    ruby_init();
    ruby_init_loadpath();
    result = runBenchmarks(argc, argv);
  }
  ruby_cleanup(0);
  return result;
}
