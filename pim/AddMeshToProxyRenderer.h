// One mesh of a proxy mesh file: the tables of a template written into a Tarn::TNMeshFile's private
// renderer as a "GeomStaticMesh" plugin, optionally moved by a transformation, with each triangle
// turned to agree with its vertex normals.
#pragma once

#include "pim/TableRecords.h"

#include "rendersdk/MultiplyMatrixVector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// A transformation: the matrix as three columns and the offset.
struct ProxyMeshTransform {
  Tarn::Matrix3 matrix{};
  Tarn::Vector3 offset{};
};

// Every point becomes matrix × point + offset, every normal matrix × normal (not normalised).
void transformProxyMesh(const ProxyMeshTransform& transform, std::vector<Vector3f>& points,
                        std::vector<Vector3f>& normals);

// The faces read as triangles (count = integers / 3, rounded down): a triangle whose summed vertex
// normals point against (P1 − P0) × (P2 − P0) (a negative dot product) gets its second and third
// indices swapped. A triangle with an index outside the points or the normals is left as it is.
void correctProxyWinding(std::vector<int32_t>& faces, const std::vector<Vector3f>& points,
                         const std::vector<Vector3f>& normals);

// Creates the plugin (an existing one of the name is not replaced: the SDK's refusal ends the
// call) and sets, stopping at the first refusal, with raw records: vertices, faces, faceNormals
// (the corrected faces), normals, face_mtlIDs (the material ids as passed); then map_channels (the
// front and back UVs as channels 1 and 2 over the faces as passed) through the value encoding.
void addMeshToProxyRenderer(Tarn::TarnRenderer& renderer, const std::string& name,
                            const VectorTableRecord& points, const IntTableRecord& faces,
                            const VectorTableRecord& normals, const VectorTableRecord& frontUvs,
                            const VectorTableRecord& backUvs, const IntTableRecord& materialIds,
                            const ProxyMeshTransform* transform);

}  // namespace pim
