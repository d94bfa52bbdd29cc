// RenderableObject::ExportToRenderer: the content's mesh seen along the vector, as the
// GeomStaticMesh N, after its materials (ExportTexturesToRenderer.cpp).
//
// Faces come from the texture mesh's face count; face f takes its corners from the mesh's face f
// and its texture coordinates and material id from the texture face f. A face is left out when the
// mesh has no face f, or one of its vertex or texture-coordinate indices lies outside the arrays
// the library gave. Vertex positions are narrowed to single precision; each face adds its
// area-weighted normal to its three vertices, and the sums are made unit length (a vertex no face
// uses keeps the zero normal). The map channel holds three vectors (-u, v, 1) per face, indexed
// 3k, 3k + 1, 3k + 2 for the k-th face written.
#include "pim/RenderableObject.h"
#include "pim/RpcPlugins.h"
#include "pim/TarnVector.h"

#include "rendersdk/TarnRenderer.h"

#include "rpc/RPCapi.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ArchVisionPluginSample {

namespace {

constexpr float kWeldThreshold = 1e-06f;
constexpr int32_t kMapChannel = 1;

struct Vec {
  float x = 0, y = 0, z = 0;
};

Vec minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool inRange(int32_t index, int count) { return index >= 0 && index < count; }

void appendVec(std::vector<float>& flat, const Vec& v) {
  flat.push_back(v.x);
  flat.push_back(v.y);
  flat.push_back(v.z);
}

// What the library handed out for one export, deleted whichever way the export ends.
struct Handed {
  RPCapi::Mesh* mesh = nullptr;
  int count = 0;
  RPCapi::Texture** textures = nullptr;
  RPCapi::TextureMesh* textureMesh = nullptr;

  ~Handed() {
    if (textures) {
      for (int i = 0; i < count; ++i) delete textures[i];
      delete[] textures;
    }
    delete textureMesh;
    delete mesh;
  }
};

// The tables of the GeomStaticMesh.
struct MeshTables {
  std::vector<Vec> vertices;
  std::vector<Vec> normals;
  std::vector<int32_t> faces;
  std::vector<float> channel;  // the map-channel vectors, flat
  std::vector<int32_t> channelFaces;
  std::vector<int32_t> materialIds;
};

MeshTables buildTables(RPCapi::Mesh& mesh, RPCapi::TextureMesh* textureMesh) {
  MeshTables t;
  const int vertexCount = std::max(mesh.vertexCount(), 0);
  const double* positions = mesh.positions();
  const int meshFaceCount = mesh.faceCount();
  const RPCapi::MeshFace* meshFaces = mesh.faces();
  t.vertices.resize(size_t(positions ? vertexCount : 0));
  t.normals.resize(t.vertices.size());
  if (!textureMesh || !meshFaces || !positions) return t;
  const int faceCount = textureMesh->faceCount();
  const RPCapi::TextureFace* textureFaces = textureMesh->faces();
  const double* coordinates = textureMesh->coordinates();
  const int coordinateCount = coordinates ? textureMesh->coordinateCount() : 0;
  if (!textureFaces) return t;

  for (int f = 0; f < faceCount; ++f) {
    if (f >= meshFaceCount) break;
    const int32_t* corners = meshFaces[f].vertices;
    const RPCapi::TextureFace& textureFace = textureFaces[f];
    bool valid = true;
    for (int k = 0; k < 3; ++k) {
      valid = valid && inRange(corners[k], vertexCount) &&
              inRange(textureFace.coordinates[k], coordinateCount);
    }
    if (!valid) continue;
    const int32_t written = int32_t(t.channelFaces.size());
    for (int k = 0; k < 3; ++k) {
      const int32_t v = corners[k];
      const double* p = positions + size_t(v) * 3;
      t.vertices[size_t(v)] = Vec{float(p[0]), float(p[1]), float(p[2])};
      t.faces.push_back(v);
      t.channelFaces.push_back(written + k);
    }
    const Vec& a = t.vertices[size_t(corners[0])];
    const Vec n =
        cross(minus(t.vertices[size_t(corners[1])], a), minus(t.vertices[size_t(corners[2])], a));
    for (int k = 0; k < 3; ++k) {
      Vec& sum = t.normals[size_t(corners[k])];
      sum = Vec{sum.x + n.x, sum.y + n.y, sum.z + n.z};
    }
    for (int k = 0; k < 3; ++k) {
      const double* uv = coordinates + size_t(textureFace.coordinates[k]) * 2;
      appendVec(t.channel, Vec{float(-uv[0]), float(uv[1]), 1.0f});
    }
    t.materialIds.push_back(textureFace.material);
  }
  for (Vec& n : t.normals) {
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) n = Vec{n.x / length, n.y / length, n.z / length};
  }
  return t;
}

std::vector<float> flatten(const std::vector<Vec>& list) {
  std::vector<float> flat;
  flat.reserve(list.size() * 3);
  for (const Vec& v : list) appendVec(flat, v);
  return flat;
}

}  // namespace

bool RenderableObject::ExportToRenderer(Tarn::TarnRenderer* renderer, const std::string* name,
                                        const Tarn::Vector* vector) {
  if (!mInstance || !renderer || !name || !vector) return false;
  Handed handed;
  handed.mesh = mInstance->mesh(0, double(vector->x), double(vector->y), double(vector->z));
  if (!handed.mesh) return false;
  Vector3d direction(vector->x, vector->y, vector->z);
  if (!ExportTexturesToRenderer(renderer, name, direction, handed.count, handed.textures,
                                handed.textureMesh)) {
    return false;
  }
  MeshTables t = buildTables(*handed.mesh, handed.textureMesh);

  const pim::RpcPlugin mesh = pim::newRpcPlugin(*renderer, *name, "GeomStaticMesh");
  if (!mesh.made) return false;
  mesh.set("vertices", Tarn::Value::vectorList(flatten(t.vertices)));
  mesh.set("faces", Tarn::Value::integerList(t.faces));
  mesh.set("normals", Tarn::Value::vectorList(flatten(t.normals)));
  mesh.set("map_channels",
           Tarn::Value::list({Tarn::Value::list({Tarn::Value::integer(kMapChannel),
                                                 Tarn::Value::vectorList(std::move(t.channel)),
                                                 Tarn::Value::integerList(t.channelFaces)})}));
  mesh.set("face_mtlIDs", Tarn::Value::integerList(t.materialIds));
  mesh.set("dynamic_geometry", Tarn::Value::integer(0));
  mesh.set("weld_threshold", Tarn::Value::real(kWeldThreshold));
  return true;
}

}  // namespace ArchVisionPluginSample
