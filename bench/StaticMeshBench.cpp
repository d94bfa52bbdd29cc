// A static mesh of 10^4, 10^5 and 10^6 vertices (two triangles for every two vertices, both texture
// coordinate channels, material ids and edge visibility) written into a renderer of the stand-in
// SDK, beside memcpy of the same tables into fresh buffers, measured in the same run. Prints the
// time per vertex at each size, the ratio to memcpy, the per-item growth and the peak memory.
#include "pim/StaticMesh.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkLoader.h"

#include "Scaling.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kSizes[] = {10000, 100000, 1000000};

struct Mesh {
  pim::VectorTableRecord points, normals, front, back;
  pim::IntTableRecord faces, materialIds, edges;
};

Mesh makeMesh(int vertices) {
  Mesh m;
  for (int i = 0; i < vertices; ++i) {
    const float x = float(i % 1000), y = float(i / 1000);
    m.points.entries.push_back({x, y, 0});
    m.normals.entries.push_back({0, 0, 1});
    m.front.entries.push_back({x * 0.01f, y * 0.01f, 1});
    m.back.entries.push_back({x * 0.01f, y * 0.01f, 0});
  }
  for (int i = 0; i + 3 < vertices; i += 2) {
    m.faces.entries.insert(m.faces.entries.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
    m.materialIds.entries.insert(m.materialIds.entries.end(), {i % 7, i % 7});
  }
  m.edges.entries.assign((m.faces.entries.size() + 29) / 30, 0x2aaaaaaa);
  return m;
}

bool loadStandIn() {
  static TarnSdkLoader loader;
  try {
    loadSdkLibrary(loader, TARNSDK_LIBRARY);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_static_mesh: %s\n", e.what());
    return false;
  }
  return true;
}

void BM_BuildStaticMesh(benchmark::State& state) {
  const Mesh mesh = makeMesh(int(state.range(0)));
  TarnRendererOptions options = TarnRendererOptions::startupTest();
  Tarn::TarnRenderer renderer(options);
  for (auto _ : state) {
    std::vector<Tarn::Value> channels;
    pim::appendMapChannel(channels, mesh.front, mesh.faces, 1);
    pim::appendMapChannel(channels, mesh.back, mesh.faces, 2);
    pim::buildStaticMesh(renderer, "/Bench/Mesh", mesh.points, mesh.faces, mesh.normals, &channels,
                         mesh.materialIds, mesh.edges, false);
  }
  renderer.release();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename T>
void copyInto(std::vector<std::vector<uint8_t>>& out, const std::vector<T>& table) {
  out.emplace_back(table.size() * sizeof(T));
  if (!table.empty()) std::memcpy(out.back().data(), table.data(), out.back().size());
}

// The reference: every table the mesh passes on (the face table three times, as faces,
// faceNormals and the two channels' indices) copied into fresh buffers.
void BM_MemcpyReference(benchmark::State& state) {
  const Mesh m = makeMesh(int(state.range(0)));
  for (auto _ : state) {
    std::vector<std::vector<uint8_t>> copies;
    copyInto(copies, m.points.entries);
    for (int i = 0; i < 4; ++i) copyInto(copies, m.faces.entries);
    copyInto(copies, m.normals.entries);
    copyInto(copies, m.front.entries);
    copyInto(copies, m.back.entries);
    copyInto(copies, m.materialIds.entries);
    copyInto(copies, m.edges.entries);
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BuildStaticMesh)->Apply(sizes);
BENCHMARK(BM_MemcpyReference)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  if (!loadStandIn()) return 1;
  benchmark::Initialize(&argc, argv);
  ScalingReporter times;
  benchmark::RunSpecifiedBenchmarks(&times);
  benchmark::Shutdown();
  // Nanoseconds per item of the run "function/n"; 0 when it did not run.
  auto perItem = [&times](const char* function, int n) {
    return times.seconds(function, n) * 1e9 / n;
  };
  std::printf("\nstatic meshes, time per vertex; against memcpy of the tables it passes on:\n");
  for (int n : kSizes) {
    const double mesh = perItem("BM_BuildStaticMesh", n);
    const double ref = perItem("BM_MemcpyReference", n);
    if (mesh <= 0 || ref <= 0) continue;
    std::printf("  %8d vertices: create_mesh %.1f ns, memcpy %.1f ns (x%.1f)\n", n, mesh, ref,
                mesh / ref);
  }
  const int small = kSizes[0], large = kSizes[2];
  for (const char* f : {"BM_BuildStaticMesh", "BM_MemcpyReference"}) {
    const double a = perItem(f, small), b = perItem(f, large);
    if (a > 0 && b > 0)
      std::printf("%s: per-item growth x%.2f from %d to %d vertices\n", f, b / a, small, large);
  }
  std::printf("peak memory: %.1f MiB\n", peakMemoryMiB());
  return 0;
}
