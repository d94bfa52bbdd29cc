// Reading the faces of one SketchUp entity collection into a mesh template.
//
// Every face is triangulated and appended whole to the template's tables, in this order (n
// vertices, m triangles; b the number of points before the face, c the number of face corners
// before it): n points (mapped by the edit transform when there is one), n normals (mapped by its
// linear part, not renormalised), n front and n back texture coordinates (u = s / q, v = t / q,
// w 1.0 when that side has a material of its own, else 0.0), 3m edge-visibility bits (edge e = c +
// j is bit e mod 30 of entry e / 30; a new entry 0 starts whenever e mod 30 is 0), 3m corners (b +
// the vertex index) and m material indices (the template's material table's index of the face's
// (front id, back id)). Triangle edge 0 runs from corner 0 to corner 1, edge 1 from corner 1 to 2,
// edge 2 from corner 2 to 0; a bit is 1 when the triangle edge lies on a visible edge of the face.
//
// Faces that cannot be read are dropped without a message: hidden faces, faces on an invisible (or
// unreadable) layer, a failed or inconsistent mesh. A dropped face may still have added its
// material pair to the table (the index is fetched before the mesh is read).
//
// Two roads fill the arrays of a face: the SketchUp C API's triangulated face mesh (any thread: no
// Ruby call, no lock) and, for the Ruby road, a RubyFaceRoad that reads SketchUp's Ruby mesh (Ruby
// thread only). A collector and its template are used by one thread at a time.
#pragma once

#include "pim/EditTransforms.h"
#include "pim/TableRecords.h"

#include "sketchup/SketchUpAPI.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pim {

// The scratch arrays of one reading thread, resized for every face and reused.
struct FaceCollector {
  MeshTemplateRecord* meshTemplate = nullptr;  // borrowed; set before each collection
  std::vector<double> normals;                 // three per vertex
  std::vector<double> positions;               // three per vertex
  std::vector<size_t> corners;                 // three per triangle, into the face's vertices
  std::vector<SUFaceRef> faces;                // the collection's faces
  std::vector<double> frontCoordinates;        // (s, t, q) per vertex
  std::vector<double> backCoordinates;         // (s, t, q) per vertex
  std::vector<uint8_t> edgeBits;               // one per triangle edge, in corner order

  // Lookup scratch of markEdgesAndNormals.
  std::vector<size_t> vertexOrder;
  std::vector<size_t> edgeOrder;

  // Sizes the arrays of the current face (all edge bits 0).
  void sizeFace(size_t vertexCount, size_t triangleCount);
};

// The Ruby road of a collection (implemented where Ruby is called).
class RubyFaceRoad {
 public:
  virtual ~RubyFaceRoad() = default;
  // Takes the Ruby collection's faces; false (nothing is read) when there are not exactly count.
  virtual bool takeFaces(size_t count) = 0;
  // The native reference of face i; false when that element is not exactly a Sketchup::Face (the
  // reading stops there).
  virtual bool faceAt(size_t index, SUFaceRef& face) = 0;
  // Fills the collector's arrays from face i's Ruby mesh (sizeFace included); false drops the face.
  // Ruby errors pass as exceptions.
  virtual bool readMesh(size_t index, FaceCollector& collector) = 0;
};

// Reads the collection's faces into the collector's template: through the Ruby road when one is
// given, else through the C API. A "TarnInfo" dictionary whose "class" is a text other than
// "LightMesh", "TarnClipper" and "GeomHair" gives no faces. When the C API returns another number
// of faces than it counts (or the Ruby road does), no face is read.
void collectFaces(FaceCollector& collector, SUEntitiesRef entities, RubyFaceRoad* rubyRoad,
                  SUAttributeDictionaryRef tarnInfo, const EditTransform* transform);

// Reads and appends one face; rubyRoad null: the C API road, else face rubyIndex of the road.
void appendFace(FaceCollector& collector, SUFaceRef face, RubyFaceRoad* rubyRoad, size_t rubyIndex,
                const EditTransform* transform);

// C API road: the normals of the face's vertices and the bits of the triangle edges that lie on
// visible edges of the face's loops.
void markEdgesAndNormals(SUFaceRef face, FaceCollector& collector);

// The first attribute dictionary of the entity with that name (compared byte for byte), or an
// invalid reference.
SUAttributeDictionaryRef findAttributeDictionary(SUEntityRef entity, const std::string& name);

// The text of a C API string: empty for an invalid one.
std::string utf8Text(SUStringRef text);

}  // namespace pim
