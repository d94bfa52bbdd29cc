// Fuzzer of the stand-in SDK's proxy file reader: any bytes are read or refused, never a crash or
// a read outside them, and the answer agrees with a reading of the layout of the fuzzer's own
// (ProxyFile.h): the file is read exactly when it starts with the magic and its bytes hold the
// header and every section its counts announce (sizes computed in 128 bits); then the header
// holds the counts as written and each section asked for holds the section's words from their
// place in the file, the others staying empty; a refused read leaves the sections empty.
#include "tarnsdk/ProxyFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ends the run on a broken promise, naming the check's line (stderr is open when an input is
// replayed).
void check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  std::fprintf(stderr, "check failed at line %d\n", line);
  std::abort();
}

uint64_t le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

template <class T>
bool sameWords(const std::vector<T>& words, const uint8_t* at, unsigned __int128 count) {
  if (words.size() != count) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t expected = static_cast<uint32_t>(le(at + 4 * i, 4));
    uint32_t got;
    std::memcpy(&got, &words[i], 4);
    if (got != expected) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using unsigned128 = unsigned __int128;
  bool readable = size >= tarnsdk::kProxyHeaderBytes && std::memcmp(data, "TNPROXY1", 8) == 0;
  unsigned128 v = 0, t = 0, pv = 0, pt = 0;
  if (readable) {
    v = le(data + 16, 8);
    t = le(data + 24, 8);
    pv = le(data + 32, 8);
    pt = le(data + 40, 8);
    readable = tarnsdk::kProxyHeaderBytes + 12 * v + 16 * t + 12 * pv + 12 * pt <= size;
  }
  const unsigned128 ids = tarnsdk::kProxyHeaderBytes + 12 * v + 12 * t;
  const unsigned128 previewVertices = ids + 4 * t;
  const unsigned128 previewTriangles = previewVertices + 12 * pv;

  for (int sections = 0; sections <= (tarnsdk::kProxyMaterialIds | tarnsdk::kProxyPreview);
       ++sections) {
    tarnsdk::ProxyHeader header;
    tarnsdk::ProxyMesh mesh;
    const bool read = tarnsdk::parseProxyBytes(data, size, sections, header, mesh);
    check(read == readable);
    if (!read) {
      check(mesh.materialIds.empty() && mesh.previewVertices.empty() &&
            mesh.previewTriangles.empty());
      continue;
    }
    check(header.meshCount == le(data + 8, 4) &&
          header.previewBudget == static_cast<int32_t>(le(data + 12, 4)) &&
          header.vertexCount == v && header.triangleCount == t && header.previewVertexCount == pv &&
          header.previewTriangleCount == pt);
    const bool withIds = sections & tarnsdk::kProxyMaterialIds;
    const bool withPreview = sections & tarnsdk::kProxyPreview;
    check(sameWords(mesh.materialIds, data + static_cast<size_t>(ids), withIds ? t : 0));
    check(sameWords(mesh.previewVertices, data + static_cast<size_t>(previewVertices),
                    withPreview ? 3 * pv : 0));
    check(sameWords(mesh.previewTriangles, data + static_cast<size_t>(previewTriangles),
                    withPreview ? 3 * pt : 0));
  }
  return 0;
}
