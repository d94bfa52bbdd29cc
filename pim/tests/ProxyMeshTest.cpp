// The proxy mesh writer and readers against the stand-in SDK: the raw records' bytes, a mesh as
// its plugin holds it (transformation, winding), a proxy file written from several meshes and read
// back (preview and material ids), and damaged files refused with every SDK buffer freed.
#include "pim/AddMeshToProxyRenderer.h"
#include "pim/CreateProxyFileFrom.h"
#include "pim/ProxyMaterialIds.h"
#include "pim/RawValueRecord.h"
#include "pim/ReadProxyPreviewMesh.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/Value.h"
#include "rendersdk/testing/StandInSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pim {
namespace {

using Tarn::Value;

struct MeshTables {
  VectorTableRecord points, normals, front, back;
  IntTableRecord faces, materialIds;
};

// The unit square of z = 0 as two triangles, normals +z.
MeshTables square() {
  MeshTables t;
  t.points.entries = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  t.normals.entries = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  t.front.entries = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  t.back.entries = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}};
  t.faces.entries = {0, 1, 2, 0, 2, 3};
  t.materialIds.entries = {3, 4};
  return t;
}

std::vector<float> flat(const std::vector<Vector3f>& v) {
  std::vector<float> out;
  for (const Vector3f& x : v) out.insert(out.end(), {x.x, x.y, x.z});
  return out;
}

int64_t idOf(Tarn::TarnRenderer* r, const std::string& name) {
  return TarnSdkApi.Tarn_TarnRenderer_getPluginID(r->handle(), name.c_str());
}

Value read(Tarn::TarnRenderer* r, const std::string& name, const std::string& property) {
  bool found = false;
  Value v = Tarn::RenderPlugin(r, idOf(r, name)).readPropertyValue(property, &found);
  EXPECT_TRUE(found) << name << " " << property;
  return v;
}

void add(Tarn::TarnRenderer* r, const std::string& name, const MeshTables& t,
         const ProxyMeshTransform* transform = nullptr) {
  addMeshToProxyRenderer(*r, name, t.points, t.faces, t.normals, t.front, t.back, t.materialIds,
                         transform);
}

// A GeomMeshFile plugin of the renderer reading the file.
int64_t loadProxy(Tarn::TarnRenderer* r, const std::string& path) {
  int64_t id = -1;
  EXPECT_EQ(0,
            TarnSdkApi.Tarn_TarnRenderer_newPlugin(r->handle(), nullptr, "GeomMeshFile", 1, &id));
  EXPECT_EQ(0, setRawValue(*r, id, "file", RawValueRecord::text(path.c_str())));
  return id;
}

std::string temporaryPath(const std::string& name) {
  return testing::TempDir() + "/pim-proxy-" + std::to_string(::getpid()) + "-" + name;
}

// The byte forms: kind, then the value or the count and the address.
TEST(PimRawValueRecord, BytesOfEachKind) {
  const int32_t ints[2] = {7, 8};
  const char* text = "C:/file.tnmesh";
  struct Case {
    const char* label;
    RawValueRecord record;
    std::vector<uint8_t> head;  // bytes before the address (all of them for kinds 0 and 1)
    const void* address;
  };
  const float half = 0.5f;
  uint8_t halfBytes[4];
  std::memcpy(halfBytes, &half, 4);
  const Case cases[] = {
      {"integer", RawValueRecord::integer(-2), {0, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}, nullptr},
      {"real",
       RawValueRecord::real(0.5f),
       {1, 0, 0, 0, halfBytes[0], halfBytes[1], halfBytes[2], halfBytes[3]},
       nullptr},
      {"text", RawValueRecord::text(text), {200, 0, 0, 0}, text},
      {"integer list", RawValueRecord::integerList(ints, 2), {0xd0, 0x07, 0, 0, 2, 0, 0, 0}, ints},
      {"vector list",
       RawValueRecord::vectorList(nullptr, 0),
       {0xd4, 0x07, 0, 0, 0, 0, 0, 0},
       nullptr},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.record.data());
    const bool addressed = c.head.size() == 4 || c.head[0] >= 0xd0;
    ASSERT_EQ(c.head.size() + (addressed ? 8 : 0), c.record.byteCount()) << c.label;
    EXPECT_EQ(c.head, std::vector<uint8_t>(bytes, bytes + c.head.size())) << c.label;
    if (addressed) {
      const void* address = nullptr;
      std::memcpy(&address, bytes + c.head.size(), 8);
      EXPECT_EQ(c.address, address) << c.label;
    }
  }
}

// A mesh's parameters as the plugin holds them: the raw lists, the map channels over the faces as
// passed, and an existing plugin of the name left as it was.
TEST(PimProxyMesh, ParametersOfTheMesh) {
  rendersdk_testing::RendererHolder renderer;
  const MeshTables t = square();
  add(renderer.get(), "/m", t);
  EXPECT_EQ(flat(t.points.entries), read(renderer.get(), "/m", "vertices").reals());
  EXPECT_EQ(t.faces.entries, read(renderer.get(), "/m", "faces").integers());
  EXPECT_EQ(t.faces.entries, read(renderer.get(), "/m", "faceNormals").integers());
  EXPECT_EQ(flat(t.normals.entries), read(renderer.get(), "/m", "normals").reals());
  EXPECT_EQ(t.materialIds.entries, read(renderer.get(), "/m", "face_mtlIDs").integers());
  const Value channels = read(renderer.get(), "/m", "map_channels");
  ASSERT_EQ(2u, channels.items().size());
  for (int c = 0; c < 2; ++c) {
    const std::vector<Value>& channel = channels.items()[size_t(c)].items();
    ASSERT_EQ(3u, channel.size());
    EXPECT_EQ(c + 1, channel[0].asInteger());
    EXPECT_EQ(flat((c == 0 ? t.front : t.back).entries), channel[1].reals());
    EXPECT_EQ(t.faces.entries, channel[2].integers());
  }
  MeshTables other = square();
  other.materialIds.entries = {9, 9};
  add(renderer.get(), "/m", other);
  EXPECT_EQ(t.materialIds.entries, read(renderer.get(), "/m", "face_mtlIDs").integers());
}

// Transformations and winding: what the plugin receives for each case.
TEST(PimProxyMesh, TransformationAndWinding) {
  struct Case {
    const char* label;
    Vector3f normal;
    std::vector<int32_t> faces;
    ProxyMeshTransform transform;
    bool transformed;
    std::vector<float> points;
    std::vector<float> normals;
    std::vector<int32_t> expectedFaces;
  };
  const ProxyMeshTransform identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
  const ProxyMeshTransform translation{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3}};
  // x doubled and z mirrored: the flat square keeps its winding, its normals flip, so its
  // triangle is turned.
  const ProxyMeshTransform mirror{{2, 0, 0, 0, 1, 0, 0, 0, -1}, {0, 0, 0}};
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<float> up = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<float> down = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
  const Case cases[] = {
      {"none", {0, 0, 1}, {0, 1, 2, 0, 2, 3}, identity, false, square, up, {0, 1, 2, 0, 2, 3}},
      {"translation moves points, not normals",
       {0, 0, 1},
       {0, 1, 2, 0, 2, 3},
       translation,
       true,
       {1, 2, 3, 2, 2, 3, 2, 3, 3, 1, 3, 3},
       up,
       {0, 1, 2, 0, 2, 3}},
      {"normals against the winding",
       {0, 0, -1},
       {0, 1, 2, 0, 2, 3},
       identity,
       false,
       square,
       down,
       {0, 2, 1, 0, 3, 2}},
      {"mixed windings",
       {0, 0, 1},
       {0, 2, 1, 0, 1, 2},
       identity,
       false,
       square,
       up,
       {0, 1, 2, 0, 1, 2}},
      {"mirror",
       {0, 0, 1},
       {0, 1, 2},
       mirror,
       true,
       {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0},
       down,
       {0, 2, 1}},
      {"indices outside the points left alone",
       {0, 0, -1},
       {0, 1, 2, 0, 9, 1, -1, 2, 1, 3, 1},
       identity,
       false,
       square,
       down,
       {0, 2, 1, 0, 9, 1, -1, 2, 1, 3, 1}},
  };
  for (const Case& c : cases) {
    rendersdk_testing::RendererHolder renderer;
    MeshTables t = ::pim::square();
    t.normals.entries.assign(4, c.normal);
    t.faces.entries = c.faces;
    add(renderer.get(), "/m", t, c.transformed ? &c.transform : nullptr);
    EXPECT_EQ(c.points, read(renderer.get(), "/m", "vertices").reals()) << c.label;
    EXPECT_EQ(c.normals, read(renderer.get(), "/m", "normals").reals()) << c.label;
    EXPECT_EQ(c.expectedFaces, read(renderer.get(), "/m", "faces").integers()) << c.label;
    EXPECT_EQ(c.expectedFaces, read(renderer.get(), "/m", "faceNormals").integers()) << c.label;
    // The channels keep the faces as passed.
    EXPECT_EQ(c.faces, read(renderer.get(), "/m", "map_channels").items()[0].items()[2].integers())
        << c.label;
  }
}

// Two meshes, one moved by its own transform, into one file; a second renderer loads it: the
// preview and the material ids come back. A transform count that does not match is refused
// before the SDK is called.
TEST(PimProxyMesh, FileWrittenAndReadBack) {
  rendersdk_testing::RendererHolder writer;
  add(writer.get(), "/a", square());
  MeshTables b = square();
  b.materialIds.entries = {0};  // the second triangle gets 0
  add(writer.get(), "/b", b);
  const std::vector<Tarn::RenderPlugin> plugins = {
      Tarn::RenderPlugin(writer.get(), idOf(writer.get(), "/a")),
      Tarn::RenderPlugin(writer.get(), idOf(writer.get(), "/b"))};
  const std::string path = temporaryPath("two.tnmesh");
  const std::vector<RendererTransform> one = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
  const uint64_t callsBefore = rendersdk_testing::standIn().TarnSdkTest_callCount();
  EXPECT_FALSE(createProxyFileFrom(*writer.get(), plugins, &one, proxyCreateParams(path)));
  EXPECT_EQ(callsBefore, rendersdk_testing::standIn().TarnSdkTest_callCount());
  const std::vector<RendererTransform> two = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                              {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10}};
  ASSERT_TRUE(createProxyFileFrom(*writer.get(), plugins, &two, proxyCreateParams(path)));

  rendersdk_testing::RendererHolder reader;
  const int64_t id = loadProxy(reader.get(), path);
  std::vector<Vector3f> vertices;
  std::vector<Triangle> triangles;
  ASSERT_TRUE(readProxyPreviewMesh(Tarn::RenderPlugin(reader.get(), id), vertices, triangles, 0));
  ASSERT_EQ(8u, vertices.size());
  EXPECT_EQ((Vector3f{1, 1, 10}), vertices[6]);
  EXPECT_EQ((std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}}), triangles);
  std::vector<int32_t> ids;
  ASSERT_TRUE(readProxyMaterialIds(*reader.get(), id, ids));
  EXPECT_EQ((std::vector<int32_t>{3, 4, 0, 0}), ids);
  // Paths of each length modulo 4 (the text's words end differently).
  for (const char* tail : {"1", "22", "333", "4444"}) {
    const std::string renamed = path + tail;
    ASSERT_EQ(0, std::rename(path.c_str(), renamed.c_str()));
    const int64_t other = loadProxy(reader.get(), renamed);
    EXPECT_TRUE(
        readProxyPreviewMesh(Tarn::RenderPlugin(reader.get(), other), vertices, triangles, 0))
        << renamed;
    ASSERT_EQ(0, std::rename(renamed.c_str(), path.c_str()));
  }
  std::remove(path.c_str());
}

// Damaged files: every read refused, outputs empty, every block the SDK handed out freed.
TEST(PimProxyMesh, DamagedFilesAreRefused) {
  struct Case {
    const char* label;
    uint64_t triangles, previewVertices;
    size_t cutBytes;  // bytes cut off the end
    bool idsRead, previewRead;
  };
  const Case cases[] = {
      {"sound", 1, 3, 0, true, true},
      {"triangle count past the file", uint64_t(1) << 40, 3, 0, false, false},
      {"no triangles", 0, 3, 0, true, true},
      {"preview count past the file", 1, uint64_t(1) << 62, 0, false, false},
      {"last byte missing", 1, 3, 1, false, false},
      {"header only", 1, 3, 100, false, false},
  };
  const auto& hooks = rendersdk_testing::standIn();
  for (const Case& c : cases) {
    // Three vertices, the triangles' data as a sound file of one triangle holds it.
    std::string bytes = "TNPROXY1";
    auto put = [&bytes](uint64_t v, int n) {
      for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xff));
    };
    put(1, 4);
    put(1000, 4);
    put(3, 8);
    put(c.triangles, 8);
    put(c.previewVertices, 8);
    put(c.triangles == 1 ? 1 : 0, 8);
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const int32_t data[] = {0, 1, 2, 6};
    bytes.append(reinterpret_cast<const char*>(vertices), sizeof vertices);
    if (c.triangles == 1) bytes.append(reinterpret_cast<const char*>(data), sizeof data);
    bytes.append(reinterpret_cast<const char*>(vertices), sizeof vertices);
    if (c.triangles == 1) bytes.append(reinterpret_cast<const char*>(data), 12);
    bytes.resize(bytes.size() - std::min(c.cutBytes, bytes.size() - 48));
    const std::string path = temporaryPath("damaged.tnmesh");
    std::ofstream(path, std::ios::binary) << bytes;

    rendersdk_testing::RendererHolder reader;
    const long blocksBefore = hooks.TarnSdkTest_liveAllocations();
    const int64_t id = loadProxy(reader.get(), path);
    std::vector<Vector3f> preview;
    std::vector<Triangle> triangles;
    EXPECT_EQ(c.previewRead,
              readProxyPreviewMesh(Tarn::RenderPlugin(reader.get(), id), preview, triangles, 0))
        << c.label;
    EXPECT_EQ(c.previewRead ? 3u : 0u, preview.size()) << c.label;
    std::vector<int32_t> ids;
    EXPECT_EQ(c.idsRead, readProxyMaterialIds(*reader.get(), id, ids)) << c.label;
    EXPECT_EQ(c.idsRead && c.triangles == 1 ? std::vector<int32_t>{6} : std::vector<int32_t>{}, ids)
        << c.label;
    EXPECT_EQ(blocksBefore, hooks.TarnSdkTest_liveAllocations()) << c.label;
    std::remove(path.c_str());
  }
}

}  // namespace
}  // namespace pim
