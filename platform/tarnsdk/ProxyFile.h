// The stand-in SDK's proxy mesh file: a small binary file of its own, written by
// Tarn_TarnRenderer_createProxyFile and read back through a GeomMeshFile plugin's "file".
//
// Layout (little-endian, no padding):
//
//   offset  size        field
//   0       8           magic "TNPROXY1"
//   8       4           mesh count (how many GeomStaticMesh plugins were joined; informational)
//   12      4           preview face budget given at creation
//   16      8           vertex count V
//   24      8           triangle count T
//   32      8           preview vertex count PV
//   40      8           preview triangle count PT
//   48      12 V        vertices, three 32-bit floats each
//           12 T        triangles, three 32-bit vertex indices each
//           4 T         the material id of each triangle (32-bit signed)
//           12 PV       preview vertices
//           12 PT       preview triangles, three 32-bit indices into the preview vertices
//
// The meshes are joined into one: each mesh's vertices follow the previous mesh's and its triangle
// indices are moved by the vertices before it; a mesh without "face_mtlIDs" for a triangle gives
// it the id 0. The preview keeps every vertex and the first triangles up to the face budget (all
// of them when the budget is not positive).
//
// Reading checks the header first: a short file or another magic is refused. The counts of the
// header are taken as they stand by readProxyHeader (the full read's prepare step reports them so);
// a section is read only when the file holds all of its bytes (sizes computed without overflow),
// so a damaged count refuses the read instead of reading past the file. Triangle indices are not
// checked on reading: they are the file's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnsdk {

struct ProxyHeader {
  uint32_t meshCount = 0;
  int32_t previewBudget = 0;
  uint64_t vertexCount = 0;
  uint64_t triangleCount = 0;
  uint64_t previewVertexCount = 0;
  uint64_t previewTriangleCount = 0;
};

struct ProxyMesh {
  std::vector<int32_t> materialIds;    // one per triangle
  std::vector<float> previewVertices;  // three per vertex
  std::vector<int32_t> previewTriangles;
};

constexpr size_t kProxyHeaderBytes = 48;

// Writes the file (a temporary name beside it, renamed over it when complete). The preview is made
// from the mesh and the budget. False when it cannot be written.
bool writeProxyFile(const std::string& path, uint32_t meshCount, int32_t previewBudget,
                    const std::vector<float>& vertices, const std::vector<int32_t>& triangles,
                    const std::vector<int32_t>& materialIds);

// The header of a file; false for a missing, short or foreign file.
bool readProxyHeader(const std::string& path, ProxyHeader& out);

// The sections of a file that are read: the material ids, the preview, or both. False when any
// count of the header reaches beyond the file's bytes.
enum ProxySections { kProxyMaterialIds = 1, kProxyPreview = 2 };
bool readProxyFile(const std::string& path, int sections, ProxyHeader& header, ProxyMesh& out);

// The same over bytes in memory (for the fuzzer and the file reader).
bool parseProxyBytes(const uint8_t* data, size_t size, int sections, ProxyHeader& header,
                     ProxyMesh& out);

}  // namespace tarnsdk
