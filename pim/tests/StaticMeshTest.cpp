// Static meshes and raw bitmaps written into a renderer of the stand-in SDK, read back through the
// SDK's words.
#include "pim/RawBitmapBuffer.h"
#include "pim/StaticMesh.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnSdkApi.h"
#include "rendersdk/testing/StandInSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pim {
namespace {

using Tarn::Value;

// Lays the entries out as x, y, z triples in entry order, so that a whole table can be compared
// with the float list reals() gives. The points {1, 0, 0}, {1, 1, 0} become 1, 0, 0, 1, 1, 0.
std::vector<float> flat(const VectorTableRecord& table) {
  std::vector<float> out;
  for (const Vector3f& v : table.entries) out.insert(out.end(), {v.x, v.y, v.z});
  return out;
}

// The id is looked up afresh on each call, so after a rebuild under the same name the caller gets
// the id that is current then.
int64_t pluginId(Tarn::TarnRenderer* renderer, const std::string& name) {
  return TarnSdkApi.Tarn_TarnRenderer_getPluginID(renderer->handle(), name.c_str());
}

// A property that isn't found is reported with its name but doesn't stop the test; the caller then
// goes on with whatever value the lookup returned.
Value read(Tarn::TarnRenderer* renderer, const std::string& name, const std::string& property) {
  bool found = false;
  Value value =
      Tarn::RenderPlugin(renderer, pluginId(renderer, name)).readPropertyValue(property, &found);
  EXPECT_TRUE(found) << property;
  return value;
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One set of arguments for build(). The front and back tables become map channels 1 and 2, and
// both are indexed by the same faces.
struct MeshTables {
  VectorTableRecord points, normals, front, back;
  IntTableRecord faces, materialIds, edges;
};

// A unit square cut along the diagonal from point 0 to point 2. Front and back differ in scale and
// in z, so swapped channels would show up in the comparison.
MeshTables twoTriangles() {
  MeshTables t;
  t.points.entries = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  t.normals.entries = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  t.front.entries = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  t.back.entries = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.5f, 0}};
  t.faces.entries = {0, 1, 2, 0, 2, 3};
  t.materialIds.entries = {0, 1};
  t.edges.entries = {0b110011};
  return t;
}

void build(Tarn::TarnRenderer* renderer, const std::string& name, const MeshTables& t,
           bool dynamic) {
  std::vector<Value> channels;
  // The order of these two calls fixes the order in map_channels, which the first test relies on
  // when it indexes the list.
  appendMapChannel(channels, t.front, t.faces, 1);
  appendMapChannel(channels, t.back, t.faces, 2);
  buildStaticMesh(*renderer, name, t.points, t.faces, t.normals, &channels, t.materialIds, t.edges,
                  dynamic);
}

// The parameters read back, in the order they are written, equal the tables.
TEST(PimStaticMesh, ParametersEqualTheTablesInOrder) {
  rendersdk_testing::RendererHolder renderer;
  const MeshTables t = twoTriangles();
  build(renderer.get(), "/mesh", t, false);
  const Value vertices = read(renderer.get(), "/mesh", "vertices");
  EXPECT_EQ(Tarn::ValueCode::VectorList, vertices.code());
  // Exact comparison works here because 0, 0.5 and 1 have exact float representations.
  EXPECT_EQ(flat(t.points), vertices.reals());
  EXPECT_EQ(t.faces.entries, read(renderer.get(), "/mesh", "faces").integers());
  // The face table is expected twice, for the points and for the normals, so normal n belongs to
  // point n. That is why the tables hold four of each.
  EXPECT_EQ(t.faces.entries, read(renderer.get(), "/mesh", "faceNormals").integers());
  EXPECT_EQ(flat(t.normals), read(renderer.get(), "/mesh", "normals").reals());
  const Value channels = read(renderer.get(), "/mesh", "map_channels");
  ASSERT_EQ(Tarn::ValueCode::List, channels.code());
  // These size checks are fatal because the loop below indexes into the lists.
  ASSERT_EQ(2u, channels.items().size());
  const VectorTableRecord* uvs[] = {&t.front, &t.back};
  for (int c = 0; c < 2; ++c) {
    const std::vector<Value>& channel = channels.items()[size_t(c)].items();
    ASSERT_EQ(3u, channel.size());
    // Channel numbers start at 1 while the list starts at 0: item 0 holds channel 1, item 1 holds
    // channel 2.
    EXPECT_EQ(c + 1, channel[0].asInteger());
    EXPECT_EQ(flat(*uvs[c]), channel[1].reals());
    EXPECT_EQ(t.faces.entries, channel[2].integers());
  }
  EXPECT_EQ(t.materialIds.entries, read(renderer.get(), "/mesh", "face_mtlIDs").integers());
  EXPECT_EQ(t.edges.entries, read(renderer.get(), "/mesh", "edge_visibility").integers());
  EXPECT_EQ(0, read(renderer.get(), "/mesh", "dynamic_geometry").asInteger());
  EXPECT_EQ(kWeldThreshold, read(renderer.get(), "/mesh", "weld_threshold").asReal());
  EXPECT_EQ("GeomStaticMesh",
            Tarn::RenderPlugin(renderer.get(), pluginId(renderer.get(), "/mesh")).getPluginClass());
}

// A second call with the same name replaces the plugin; empty tables and a face table whose length
// is no multiple of three pass as they are.
TEST(PimStaticMesh, SecondCallReplacesAndTablesPassAsTheyAre) {
  rendersdk_testing::RendererHolder renderer;
  build(renderer.get(), "/mesh", twoTriangles(), false);
  MeshTables odd;
  // One full triangle and one index left over, pointing into an empty point table. All four
  // numbers must come back.
  odd.faces.entries = {0, 1, 2, 3};
  build(renderer.get(), "/mesh", odd, true);
  const std::string dump = rendersdk_testing::dumpPlugins(renderer.get());
  // Counted in the dump because a lookup by name yields a single id even if two plugins shared the
  // name.
  EXPECT_EQ(1u, countOf(dump, "\"name\":\"/mesh\"")) << dump;
  EXPECT_TRUE(read(renderer.get(), "/mesh", "vertices").reals().empty());
  EXPECT_EQ(odd.faces.entries, read(renderer.get(), "/mesh", "faces").integers());
  EXPECT_EQ(1, read(renderer.get(), "/mesh", "dynamic_geometry").asInteger());
  EXPECT_EQ(kWeldThreshold, read(renderer.get(), "/mesh", "weld_threshold").asReal());
}

// Encodes a channel list to words and decodes it again, then feeds in a value that is no list and
// a list that is cut short.
TEST(PimStaticMesh, ListValueFromBytes) {
  std::vector<uint32_t> words;
  std::vector<Value> channels;
  appendMapChannel(channels, twoTriangles().front, twoTriangles().faces, 1);
  ASSERT_TRUE(Tarn::encodeValue(words, Value::list(channels)));
  const uint32_t* cursor = words.data();
  // The 9 is there to be lost: a size of 1 afterwards shows that decoding replaces the old
  // contents and doesn't append to them.
  std::vector<Value> out = {Value::integer(9)};
  ASSERT_TRUE(listValueFromBytes(cursor, words.data() + words.size(), out, nullptr));
  // The cursor has to stop right behind the last word of the value, so that a caller can go on
  // reading from there.
  EXPECT_EQ(words.data() + words.size(), cursor);
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(1, out[0].items()[0].asInteger());
  const uint32_t notAList[] = {100, 0};
  cursor = notAList;
  EXPECT_FALSE(listValueFromBytes(cursor, notAList + 2, out, nullptr));
  // A count beyond the words: the list ends where the words do.
  const uint32_t short_[] = {12, 1000000, 0, 7};
  cursor = short_;
  ASSERT_TRUE(listValueFromBytes(cursor, short_ + 4, out, nullptr));
  // The words 0 and 7 make up the one item that is present, the integer 7, although the count
  // announces a million.
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ(7, out[0].asInteger());
}

TEST(PimRawBitmapBuffer, NamedAndReusedBitmaps) {
  rendersdk_testing::RendererHolder renderer;
  // Written as unsigned and then cast, since both words have the top bit set and come out as
  // negative 32-bit integers.
  const std::vector<int32_t> pixels = {int32_t(0xff030201u), int32_t(0x80060504u)};
  const int64_t named = rawBitmapBuffer(*renderer.get(), "/tex");
  // Both 0 and -1 count as "no plugin" here.
  ASSERT_TRUE(named != 0 && named != -1);
  writeRawBitmap(*renderer.get(), named, 2, 1, pixels);
  EXPECT_EQ(2, read(renderer.get(), "/tex", "width").asInteger());
  EXPECT_EQ(1, read(renderer.get(), "/tex", "height").asInteger());
  EXPECT_EQ(pixels, read(renderer.get(), "/tex", "pixels").integers());
  EXPECT_EQ(0, read(renderer.get(), "/tex", "pixels_type").asInteger());
  EXPECT_FLOAT_EQ(0.45454545f, read(renderer.get(), "/tex", "gamma").asReal());
  // An empty name takes the last "RawBitmapBuffer"; twice the same one.
  EXPECT_EQ(named, rawBitmapBuffer(*renderer.get(), ""));
  EXPECT_EQ(named, rawBitmapBuffer(*renderer.get(), ""));
  rendersdk_testing::RendererHolder fresh;
  // This renderer has no bitmap yet, so the empty name has to create one; the next call must find
  // that one again.
  const int64_t made = rawBitmapBuffer(*fresh.get(), "");
  ASSERT_TRUE(made != 0 && made != -1);
  EXPECT_EQ(made, rawBitmapBuffer(*fresh.get(), ""));
  // Checked while both renderers are still in scope, so the zero can't be owed to their
  // destruction.
  EXPECT_EQ(0, rendersdk_testing::standIn().TarnSdkTest_liveAllocations()) << "id lists freed";
}

}  // namespace
}  // namespace pim
