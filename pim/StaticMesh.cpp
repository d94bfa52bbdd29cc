/*
 * Writes geometry tables into a renderer as a static mesh plugin, and reads lists of values back
 * from encoded words. Map channels are gathered first with appendMapChannel, then handed to
 * buildStaticMesh, which replaces a plugin of the same name and sets its parameters one by one
 * through a RenderPlugin handle.
 */
#include "pim/StaticMesh.h"

#include "rendersdk/RenderPlugin.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <algorithm>
#include <cstring>

namespace pim {

namespace {

static_assert(sizeof(Vector3f) == 3 * sizeof(float), "a table's vector is three floats");

Tarn::Value vectorList(const VectorTableRecord& table) {
  // front() must not be called on an empty vector, so an empty table gives an empty range from
  // null. Two vectors give six floats, which is why the assertion above must hold.
  const float* first = table.entries.empty() ? nullptr : &table.entries.front().x;
  return Tarn::Value::vectorList(std::vector<float>(first, first + table.entries.size() * 3));
}

Tarn::Value integerList(const IntTableRecord& table) {
  return Tarn::Value::integerList(table.entries);
}

// Both 0 and -1 count as no plugin.
bool pluginExists(int64_t id) { return id != 0 && id != -1; }

}  // namespace

void appendMapChannel(std::vector<Tarn::Value>& channels, const VectorTableRecord& uvw,
                      const IntTableRecord& faces, int32_t channelIndex) {
  std::vector<Tarn::Value> channel;
  channel.push_back(Tarn::Value::integer(channelIndex));
  channel.push_back(vectorList(uvw));
  channel.push_back(integerList(faces));
  channels.push_back(Tarn::Value::list(std::move(channel)));
}

void buildStaticMesh(Tarn::TarnRenderer& renderer, const std::string& name,
                     const VectorTableRecord& points, const IntTableRecord& faces,
                     const VectorTableRecord& normals, const std::vector<Tarn::Value>* channels,
                     const IntTableRecord& materialIds, const IntTableRecord& edgeVisibility,
                     bool dynamic) {
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return;
  const int autoCommit = renderer.autoCommitFlag();
  const int64_t existing = TarnSdkApi.Tarn_TarnRenderer_getPluginID(handle, name.c_str());
  if (pluginExists(existing)) {
    // The old plugin goes first, so that the name is free for the new one.
    TarnSdkApi.Tarn_TarnRenderer_deletePluginByID(handle, existing, autoCommit);
  }
  int64_t id = -1;
  if (TarnSdkApi.Tarn_TarnRenderer_newPlugin(handle, name.c_str(), "GeomStaticMesh", autoCommit,
                                             &id) != 0) {
    return;
  }
  const Tarn::RenderPlugin plugin(&renderer, id);
  plugin.setPropertyValue("vertices", vectorList(points));
  plugin.setPropertyValue("faces", integerList(faces));
  // One index table serves both, so the normal at an index must belong to the point at that index.
  plugin.setPropertyValue("faceNormals", integerList(faces));
  plugin.setPropertyValue("normals", vectorList(normals));
  // A null pointer leaves the parameter unset, while an empty vector still writes an empty list.
  if (channels) plugin.setPropertyValue("map_channels", Tarn::Value::list(*channels));
  plugin.setPropertyValue("face_mtlIDs", integerList(materialIds));
  plugin.setPropertyValue("edge_visibility", integerList(edgeVisibility));
  // Two words each: the code, then the 32-bit value.
  plugin.setPropertyValue("dynamic_geometry", Tarn::Value::integer(dynamic ? 1 : 0));
  plugin.setPropertyValue("weld_threshold", Tarn::Value::real(kWeldThreshold));
}

bool listValueFromBytes(const uint32_t*& cursor, const uint32_t* end, std::vector<Tarn::Value>& out,
                        Tarn::TarnRenderer* renderer) {
  // On a mismatch the cursor and the output stay as they were.
  if (cursor >= end || *cursor != uint32_t(Tarn::ValueCode::List)) return false;
  ++cursor;
  out.clear();
  // A list code with no count after it reads as an empty list.
  if (cursor >= end) return true;
  const uint32_t count = *cursor++;
  // Each value takes at least one word: a count beyond the words left cannot be real.
  out.reserve(std::min<size_t>(count, size_t(end - cursor)));
  // Values past the end of the words cannot be read: the list ends there.
  for (uint32_t i = 0; i < count && cursor < end; ++i) {
    out.push_back(Tarn::decodeValue(cursor, end, renderer));
  }
  return true;
}

}  // namespace pim
