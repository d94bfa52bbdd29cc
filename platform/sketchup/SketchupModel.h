// The in-memory model behind the stand-in's C API and Ruby classes (README.md). A reference of the
// C API points at one of these records; the records of a model live as long as the model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sketchup {

struct Point {
  double x = 0, y = 0, z = 0;
};

// An attribute value: none, a boolean, an integer, a double or a text.
using AttributeValue = std::variant<std::monostate, bool, int32_t, double, std::string>;

struct AttributeDictionary {
  std::string name;
  std::map<std::string, AttributeValue> values;
};

// What every entity has: its id and its attribute dictionaries.
struct Entity {
  int32_t id = 0;
  std::vector<std::unique_ptr<AttributeDictionary>> dictionaries;
};

struct Layer {
  std::string name;
  bool visible = true;
};

// A drawing element: an entity that can be hidden and lies on a layer (null: unknown layer).
struct DrawingElement : Entity {
  bool hidden = false;
  Layer* layer = nullptr;
};

// Pixels of a texture or an image, rows from the top, 3 or 4 bytes per pixel.
struct Picture {
  size_t width = 0;
  size_t height = 0;
  size_t bitsPerPixel = 24;
  std::vector<uint8_t> pixels;
};

struct Texture {
  Picture picture;
  double sScale = 1.0;
  double tScale = 1.0;
};

struct Material : Entity {
  std::string name;
  std::unique_ptr<Texture> texture;
};

struct Image : DrawingElement {
  Picture picture;
};

struct Vertex {
  Point position;
};

struct Edge : DrawingElement {};

struct Loop;
struct EdgeUse {
  Loop* loop = nullptr;
  size_t index = 0;  // in its loop: from vertex index to vertex index + 1
  Edge* edge = nullptr;
  Point startNormal;
};

struct Loop {
  std::vector<Vertex> vertices;
  std::vector<EdgeUse> uses;
  std::vector<std::unique_ptr<Edge>> edges;
};

struct Face : DrawingElement {
  Loop outer;
  std::vector<std::unique_ptr<Loop>> inner;
  Material* front = nullptr;
  Material* back = nullptr;
  Point normal;
  // Triangles over the loop vertices, outer loop first (three indices each).
  std::vector<size_t> triangles;
  // Texture coordinates (s, t, q) of each loop vertex, outer loop first.
  std::vector<Point> frontStq;
  std::vector<Point> backStq;
};

struct ComponentDefinition;

struct ComponentInstance : DrawingElement {
  ComponentDefinition* definition = nullptr;
  ComponentDefinition* parent = nullptr;  // the definition whose entities hold it; null: the model
  double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // 3x3 row after row, translation
};

struct Entities {
  std::vector<std::unique_ptr<Face>> faces;
  std::vector<std::unique_ptr<ComponentInstance>> instances;
  std::vector<std::unique_ptr<Image>> images;
};

struct Model;

struct ComponentDefinition : Entity {
  std::string name;
  bool group = false;        // its instances are groups
  bool cutsOpening = false;  // its behavior cuts openings
  Model* model = nullptr;
  std::vector<ComponentInstance*> instances;  // every instance of it, in file order
  Entities entities;
};

struct Model {
  std::string path;
  std::vector<std::unique_ptr<Layer>> layers;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<std::unique_ptr<ComponentDefinition>> definitions;
  Entities entities;
  // The open group or component instances, outermost first (empty: none is open for editing).
  std::vector<ComponentInstance*> activePath;
};

// Reads a model file; null with the reason in error when it cannot be read or is not valid.
std::unique_ptr<Model> readModelFile(const std::string& path, std::string& error);

// Reads the text of a model file (the model's path is the one given); null with the reason in
// error when it is not valid.
std::unique_ptr<Model> readModelText(const std::string& text, const std::string& path,
                                     std::string& error);

// Keeps a model for the life of the process and answers it.
Model* keepModel(std::unique_ptr<Model> model);

// The loop vertices of a face, outer loop first (the vertices of its triangles).
std::vector<const Vertex*> faceVertices(const Face& face);

}  // namespace sketchup
