// Tarn.parse_model on generated models of 10^4, 10^5 and 10^6 triangles (10, 100 and 1000
// definitions of 100 faces of 12 corners each, 10 triangles a face) at 1, 2, 4 and 7 workers,
// beside the Ruby road (SketchUp's Ruby mesh of every face) over the same definitions, measured in
// the same run in a Ruby interpreter embedded here with the SketchUp stand-in. Prints triangles per
// second, the scaling from 1 to 4 workers against the goal of 0.8 x linear (where the machine has
// at least 4 processors; nproc is printed), the per-triangle growth and the peak memory.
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

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const int kDefinitions[] = {10, 100, 1000};
const int kWorkers[] = {1, 2, 4, 7};
constexpr int kFacesPerDefinition = 100;
constexpr int kCorners = 12;  // a fan of 10 triangles
constexpr int kTrianglesPerDefinition = kFacesPerDefinition * (kCorners - 2);

std::map<int, VALUE> g_models;  // by definition count; the stand-in keeps them for the process
std::string g_folder;

std::string writeModel(int definitions) {
  const std::string path = g_folder + "/model-" + std::to_string(definitions) + ".json";
  plat::FileHandle file(std::fopen(path.c_str(), "w"));
  if (!file) return "";
  FILE* out = file.get();
  std::fprintf(out, "{\"materials\": [{\"id\": 1}, {\"id\": 2}], \"definitions\": [");
  for (int d = 0; d < definitions; ++d) {
    std::fprintf(out, "%s{\"id\": %d, \"entities\": {\"faces\": [", d ? "," : "", 10 + d);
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

void BM_ParseModelWorkers(benchmark::State& state) {
  const int definitions = int(state.range(0));
  const size_t workers = size_t(state.range(1));
  const VALUE model = g_models[definitions];
  for (auto _ : state) {
    try {
      VALUE result = pim::parseModelWithWorkers(model, workers);
      if (RHASH_SIZE(result) != size_t(definitions) + 1) state.SkipWithError("wrong templates");
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.PauseTiming();
    rb_gc_start();
    state.ResumeTiming();
  }
  state.counters["triangles/s"] = benchmark::Counter(double(definitions) * kTrianglesPerDefinition,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// The Ruby road: every definition's template read through SketchUp's Ruby mesh.
void BM_RubyRoad(benchmark::State& state) {
  const int definitions = int(state.range(0));
  const VALUE model = g_models[definitions];
  VALUE list = pim::protect([&] { return rb_funcall(model, rb_intern("definitions"), 0); });
  for (auto _ : state) {
    try {
      for (long i = 0; i < RARRAY_LEN(list); ++i) {
        VALUE built = pim::buildTemplate(rb_ary_entry(list, i), true);
        if (pim::meshTemplateRecord(built).faces->entries.size() !=
            size_t(kTrianglesPerDefinition) * 3) {
          state.SkipWithError("wrong template");
        }
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.PauseTiming();
    rb_gc_start();
    state.ResumeTiming();
  }
  state.counters["triangles/s"] = benchmark::Counter(double(definitions) * kTrianglesPerDefinition,
                                                     benchmark::Counter::kIsIterationInvariantRate);
  RB_GC_GUARD(list);
}

class SizedRunTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      std::string name = r.benchmark_name();
      const std::string suffix = "/real_time";
      if (name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
      }
      ns_[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double nanoseconds(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> ns_;
};

std::string workerName(int definitions, int workers) {
  return "BM_ParseModelWorkers/" + std::to_string(definitions) + "/" + std::to_string(workers);
}

double perTriangle(double ns, int definitions) {
  return ns / (double(definitions) * kTrianglesPerDefinition);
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
  for (int d : kDefinitions) {
    const std::string file = writeModel(d);
    g_models[d] = openModel(file);
    rb_gc_register_address(&g_models[d]);
    std::remove(file.c_str());
  }
  ::rmdir(folder);

  for (int d : kDefinitions) {
    for (int w : kWorkers) {
      benchmark::RegisterBenchmark("BM_ParseModelWorkers", BM_ParseModelWorkers)
          ->Args({d, w})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_RubyRoad", BM_RubyRoad)
        ->Arg(d)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  SizedRunTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();

  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  std::printf("\nnproc: %ld (processors this process may use: %zu)\n", processors,
              plat::processCpus().size());
  std::printf("triangles per second; the Ruby road beside the worker road:\n");
  for (int d : kDefinitions) {
    const double ruby = times.nanoseconds("BM_RubyRoad/" + std::to_string(d));
    std::printf("  %7d triangles:", d * kTrianglesPerDefinition);
    for (int w : kWorkers) {
      const double ns = times.nanoseconds(workerName(d, w));
      if (ns > 0) std::printf(" %d workers %.2f M/s;", w, 1e3 / perTriangle(ns, d));
    }
    if (ruby > 0) std::printf(" Ruby road %.2f M/s", 1e3 / perTriangle(ruby, d));
    std::printf("\n");
  }
  const int large = kDefinitions[2], small = kDefinitions[0];
  const double one = times.nanoseconds(workerName(large, 1));
  const double four = times.nanoseconds(workerName(large, 4));
  if (one > 0 && four > 0) {
    std::printf(
        "scaling from 1 to 4 workers at %d triangles: x%.2f (goal x%.1f, 0.8 x linear, "
        "where the machine has at least 4 processors%s)\n",
        large * kTrianglesPerDefinition, one / four, 0.8 * 4,
        processors < 4 ? "; this one has fewer" : "");
  }
  const double ruby = times.nanoseconds("BM_RubyRoad/" + std::to_string(large));
  if (one > 0 && ruby > 0) {
    std::printf("worker road at 1 worker against the Ruby road: x%.1f faster\n", ruby / one);
  }
  for (const std::string& f :
       {std::string("BM_ParseModelWorkers/%d/1"), std::string("BM_RubyRoad/%d")}) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, f.c_str(), small);
    std::snprintf(b, sizeof b, f.c_str(), large);
    const double x = times.nanoseconds(a), y = times.nanoseconds(b);
    if (x > 0 && y > 0) {
      std::printf("%s: per-item growth x%.2f from %d to %d triangles\n", f.c_str(),
                  perTriangle(y, large) / perTriangle(x, small), small * kTrianglesPerDefinition,
                  large * kTrianglesPerDefinition);
    }
  }
  struct rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) == 0) {
    std::printf("peak memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  }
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
