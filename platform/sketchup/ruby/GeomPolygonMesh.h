// Geom::Point3d, Geom::Vector3d and Geom::PolygonMesh of the SketchUp stand-in.
//
// Points and vectors are three doubles (x, y, z, to_a, ==). A polygon mesh holds points, normals,
// front and back texture coordinates (s, t, q) per point and triangles whose entries are 1-based
// point indices, negative where the edge from that corner to the next is not a visible edge; it
// answers count_points, count_polygons, point_at(i), normal_at(i), uv_at(i, front) and
// polygon_at(i) for i from 1 (nil outside). Built from Ruby: new(points, polygons) (counts as
// hints), add_point(point or [x, y, z]) answers the point's index (an equal point is not added
// twice, as SketchUp does), add_polygon(i0, i1, i2) adds a triangle of existing point indices and
// answers its index (the stand-in takes triangles only).
#pragma once

#include <ruby.h>

#include <vector>

namespace sketchup {

struct PolygonMeshData {
  std::vector<double> points;   // three per point
  std::vector<double> normals;  // three per point
  std::vector<double> front;    // (s, t, q) per point
  std::vector<double> back;     // (s, t, q) per point
  std::vector<long> polygons;   // three signed 1-based entries per triangle
};

void defineGeomPolygonMesh(VALUE geom);

VALUE newPolygonMesh(PolygonMeshData data);

bool isPolygonMesh(VALUE value);

}  // namespace sketchup
