// A static mesh of 10^4, 10^5 and 10^6 vertices (two triangles for every two vertices, both texture
// coordinate channels, material ids and edge visibility) written into a renderer of the stand-in
// SDK, beside memcpy of the same tables into fresh buffers, in rounds (Rounds.h): 9 after an
// untimed one, the two taking turns at going first, repeated so that every timed part handles
// 10^6 vertices. Prints the time per vertex at each size, the median of the per-round ratios
// (memcpy time / ours) with their spread, the per-item growth and the peak memory. The benchmark
// stays on the processor it starts on.
#include "pim/StaticMesh.h"

#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnRendererOptions.h"
#include "rendersdk/TarnSdkLoader.h"

#include "Rounds.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSizes = {10000, 100000, 1000000};
constexpr int kRounds = 9;

struct Mesh {
  pim::VectorTableRecord points, normals, front, back;
  pim::IntTableRecord faces, materialIds, edges;
};

Mesh makeMesh(long vertices) {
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

// The mesh written into the renderer.
void buildMesh(Tarn::TarnRenderer& renderer, const Mesh& mesh) {
  std::vector<Tarn::Value> channels;
  pim::appendMapChannel(channels, mesh.front, mesh.faces, 1);
  pim::appendMapChannel(channels, mesh.back, mesh.faces, 2);
  pim::buildStaticMesh(renderer, "/Bench/Mesh", mesh.points, mesh.faces, mesh.normals, &channels,
                       mesh.materialIds, mesh.edges, false);
}

template <typename T>
void copyInto(std::vector<std::vector<uint8_t>>& out, const std::vector<T>& table) {
  out.emplace_back(table.size() * sizeof(T));
  if (!table.empty()) std::memcpy(out.back().data(), table.data(), out.back().size());
}

// The reference: every table the mesh passes on (the face table four times, as faces,
// faceNormals and the two channels' indices) copied into fresh buffers.
void copyTables(const Mesh& m) {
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

}  // namespace

int main(int argc, char** argv) {
  if (!loadStandIn()) return 1;
  keepFreedMemory();
  stayOnThisProcessor();
  const std::vector<long> sizes = firstSizes(kSizes, sizesToRun(argc, argv));
  printRoundsNote("static meshes, create_mesh and memcpy of its tables", kRounds);
  SizedResults bySize;
  for (long n : sizes) {
    const Mesh mesh = makeMesh(n);
    const long repeats = kSizes.back() / n;
    TarnRendererOptions options = TarnRendererOptions::startupTest();
    Tarn::TarnRenderer renderer(options);
    Rounds rounds(kRounds);
    rounds.add("create_mesh", [&] {
      return timedRepeats(repeats, [&] {
        buildMesh(renderer, mesh);
        return true;
      });
    });
    rounds.add("memcpy", [&] {
      return timedRepeats(repeats, [&] {
        copyTables(mesh);
        return true;
      });
    });
    const bool ran = runAtSize("bench_static_mesh", "vertices", n, rounds, bySize);
    renderer.release();
    if (!ran) return 1;
  }
  printPaired("static meshes written into the renderer (create_mesh)", "vertex", bySize,
              "create_mesh", "memcpy", "memcpy of the tables it passes on into fresh buffers");
  printPeakMemory("bench_static_mesh");
  return 0;
}
