// Static meshes of the live renderer: a template's tables written as one "GeomStaticMesh" plugin,
// straight through the renderer wrapper. The parameters, in this order: vertices (vector list from
// the points), faces and faceNormals (integer lists, both the face table), normals (vector list),
// map_channels (a list of channels, when given), face_mtlIDs and edge_visibility (integer lists),
// dynamic_geometry (integer 1 or 0) and weld_threshold (real 1e-06). A parameter that does not
// encode is skipped; the results of the set calls are not examined.
#pragma once

#include "pim/TableRecords.h"

#include "rendersdk/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// Appends one map channel: a list of three values, the channel index (integer), the UVW
// coordinates (vector list) and the face indices into them (integer list).
void appendMapChannel(std::vector<Tarn::Value>& channels, const VectorTableRecord& uvw,
                      const IntTableRecord& faces, int32_t channelIndex);

// Replaces the renderer's plugin of that name (deleted first when it exists) by a new
// "GeomStaticMesh" with the tables; nothing more when the SDK refuses to create it.
void buildStaticMesh(Tarn::TarnRenderer& renderer, const std::string& name,
                     const VectorTableRecord& points, const IntTableRecord& faces,
                     const VectorTableRecord& normals, const std::vector<Tarn::Value>* channels,
                     const IntTableRecord& materialIds, const IntTableRecord& edgeVisibility,
                     bool dynamic);

// Reads a list of values back from the SDK's words: the first word must be the list code 12 (else
// false); then the count and that many values (decodeValue). The list is emptied first.
bool listValueFromBytes(const uint32_t*& cursor, const uint32_t* end, std::vector<Tarn::Value>& out,
                        Tarn::TarnRenderer* renderer);

// The weld threshold every static mesh gets.
constexpr float kWeldThreshold = 1e-06f;

}  // namespace pim
