// The model file reader (the format is in README.md).
#include "SketchupModel.h"

#include <picojson.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace sketchup {

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

// Thrown by the checks below for a model of the wrong shape and caught in readModelText, where its
// text becomes the error and the half-built model is dropped.
struct Invalid : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing key gives a shared null value, so callers treat a missing member and an explicit null
// alike. The result refers into the object or to the static value, so no temporary is left
// dangling.
const value& member(const object& o, const char* key) {
  static const value none;
  auto it = o.find(key);
  return it == o.end() ? none : it->second;
}

const object& asObject(const value& v, const std::string& what) {
  if (!v.is<object>()) throw Invalid(what + " must be an object");
  return v.get<object>();
}

// Null counts as an empty list, which makes lists optional without a test at each call. Callers
// that need items check the size themselves.
const array& asArray(const value& v, const std::string& what) {
  static const array empty;
  if (v.is<picojson::null>()) return empty;
  if (!v.is<array>()) throw Invalid(what + " must be an array");
  return v.get<array>();
}

double asNumber(const value& v, const std::string& what) {
  if (!v.is<double>()) throw Invalid(what + " must be a number");
  return v.get<double>();
}

// JSON numbers arrive as doubles, so 2.5 and -1 must be refused before the cast. The limit of 10^9
// keeps the conversion exact.
size_t asCount(const value& v, const std::string& what) {
  const double d = asNumber(v, what);
  if (d < 0 || d != std::floor(d) || d > 1e9) throw Invalid(what + " must be a count");
  return size_t(d);
}

// The id a reference names: ids are positive 32-bit integers, so any other number names none and
// gives 0.
int32_t asReferencedId(const value& v, const std::string& what) {
  // The range is tested on the double because casting one that does not fit int32_t is undefined.
  // The result 0 matches no entry in the id maps, since readEntity refuses ids below 1, so the
  // caller reports an unknown reference.
  const double d = asNumber(v, what);
  if (d != std::floor(d) || d < 1 || d > std::numeric_limits<int32_t>::max()) return 0;
  return int32_t(d);
}

bool asFlag(const value& v, bool otherwise, const std::string& what) {
  if (v.is<picojson::null>()) return otherwise;
  if (!v.is<bool>()) throw Invalid(what + " must be true or false");
  return v.get<bool>();
}

// Null passes asArray as an empty list and is then refused here for its size.
Point asPoint(const value& v, const std::string& what) {
  const array& a = asArray(v, what);
  if (a.size() != 3) throw Invalid(what + " must have three numbers");
  return {asNumber(a[0], what), asNumber(a[1], what), asNumber(a[2], what)};
}

// The deepest nesting of arrays and objects a model file needs is about eight (a face's loops of
// points inside its list inside the entities); the JSON parser recurses once per level, so a
// deeper text is refused before it is parsed.
constexpr size_t kMaxNesting = 64;

// True when no point of the text lies inside more than the limit of arrays and objects together
// (brackets inside strings do not count).
bool nestingWithin(const std::string& text, size_t limit) {
  // Follows strings and escapes as it scans: in "a\"[" the escaped quote does not end the string,
  // so the bracket is not counted. With a limit of 2 the third bracket of [[[ gives false at once.
  size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket at depth 0 is ignored so that the unsigned depth cannot wrap; reporting
      // unbalanced text is left to the parser.
      --depth;
    }
  }
  return true;
}

// Fills one model from a parsed file. The model owns the records through unique_ptr, while the
// maps here hold plain pointers for resolving ids; those pointers stay good as the model's lists
// grow, because only the owning pointers move. The id sets and the counter belong to one file, so
// each model needs a new Reader.
class Reader {
 public:
  explicit Reader(Model& model) : model_(model) {}

  // The order matters: given ids are gathered before the first id is handed out, layers and
  // materials are read before the faces that name them, and the active path comes last because it
  // looks up instances from both the definitions and the model's own entities.
  void read(const object& root) {
    collectGivenIds(root);
    for (const value& v : asArray(member(root, "layers"), "layers")) readLayer(v);
    // There must be at least one layer, since layerOf and readLoop take the first one as the
    // default.
    if (model_.layers.empty()) {
      model_.layers.push_back(std::make_unique<Layer>());
      model_.layers.back()->name = "Layer0";
    }
    for (const value& v : asArray(member(root, "materials"), "materials")) readMaterial(v);
    // Definitions first by name and id, so that instances may refer to any of them.
    const array& definitions = asArray(member(root, "definitions"), "definitions");
    for (const value& v : definitions) {
      const object& o = asObject(v, "a definition");
      auto definition = std::make_unique<ComponentDefinition>();
      readEntity(*definition, o);
      const value& name = member(o, "name");
      definition->name = name.is<std::string>() ? name.get<std::string>() : "";
      definition->group = asFlag(member(o, "group"), false, "group");
      definition->cutsOpening = asFlag(member(o, "cutsOpening"), false, "cutsOpening");
      definition->model = &model_;
      definitionsById_[definition->id] = definition.get();
      model_.definitions.push_back(std::move(definition));
    }
    // The second pass can pair by index because the first pass added one definition per array
    // item, in order. It also checked that each item is an object, so get<object>() needs no
    // further test.
    for (size_t i = 0; i < definitions.size(); ++i) {
      readEntities(model_.definitions[i]->entities,
                   member(definitions[i].get<object>(), "entities"), model_.definitions[i].get());
    }
    readEntities(model_.entities, member(root, "entities"), nullptr);
    for (const value& id : asArray(member(root, "activePath"), "activePath")) {
      auto it = instancesById_.find(asReferencedId(id, "an instance id"));
      if (it == instancesById_.end()) throw Invalid("activePath names an unknown instance");
      model_.activePath.push_back(it->second);
    }
  }

 private:
  // The ids the file gives anywhere, so that ids handed out to entities without one (and to edges)
  // never take one of them, whichever comes first in the file. Shapes the reader refuses later are
  // passed over here.
  void collectGivenIds(const object& root) {
    // Accepts the same id range as readEntity, but passes over a bad id instead of throwing, so
    // that the later reading reports it with its own message.
    const auto take = [this](const value& v) {
      if (!v.is<object>()) return;
      const value& id = member(v.get<object>(), "id");
      if (!id.is<double>()) return;
      const double d = id.get<double>();
      if (d == std::floor(d) && d >= 1 && d <= std::numeric_limits<int32_t>::max())
        givenIds_.insert(int32_t(d));
    };
    const auto takeEach = [&](const value& list) {
      if (!list.is<array>()) return;
      for (const value& v : list.get<array>()) take(v);
    };
    const auto takeEntities = [&](const value& v) {
      if (!v.is<object>()) return;
      // These are the entity lists whose items carry ids. A new kind read through readEntity has
      // to be added here, or an id handed out early could collide with one given later in the
      // file.
      for (const char* kind : {"faces", "instances", "images"})
        takeEach(member(v.get<object>(), kind));
    };
    takeEach(member(root, "materials"));
    takeEach(member(root, "definitions"));
    const value& definitions = member(root, "definitions");
    if (definitions.is<array>()) {
      for (const value& v : definitions.get<array>()) {
        if (v.is<object>()) takeEntities(member(v.get<object>(), "entities"));
      }
    }
    takeEntities(member(root, "entities"));
  }

  // The next id from 1000000 on that the file does not give.
  int32_t nextId() {
    while (givenIds_.count(nextId_) != 0) ++nextId_;
    // Moves on after each use, so no id is handed out twice: if the file gives 1000000 and
    // 1000001, the first call returns 1000002 and the next one 1000003.
    return nextId_++;
  }

  void readLayer(const value& v) {
    const object& o = asObject(v, "a layer");
    const value& name = member(o, "name");
    if (!name.is<std::string>()) throw Invalid("a layer needs a name");
    auto layer = std::make_unique<Layer>();
    layer->name = name.get<std::string>();
    layer->visible = asFlag(member(o, "visible"), true, "visible");
    model_.layers.push_back(std::move(layer));
  }

  // Uses find instead of member because a missing key and a null differ here: missing means the
  // first layer, null means no layer at all. When names repeat, the first layer with the name
  // wins.
  Layer* layerOf(const object& o) {
    auto it = o.find("layer");
    if (it == o.end()) return model_.layers.front().get();
    if (it->second.is<picojson::null>()) return nullptr;  // a layer that cannot be read
    if (!it->second.is<std::string>()) throw Invalid("layer must be a name");
    for (const auto& layer : model_.layers) {
      if (layer->name == it->second.get<std::string>()) return layer.get();
    }
    throw Invalid("unknown layer " + it->second.get<std::string>());
  }

  // Gives the entity its id and its attribute dictionaries; materials, definitions and drawing
  // elements all pass through here.
  void readEntity(Entity& entity, const object& o) {
    const value& id = member(o, "id");
    if (id.is<picojson::null>()) {
      entity.id = nextId();
    } else {
      const double d = asNumber(id, "id");
      if (d != std::floor(d) || d < 1 || d > std::numeric_limits<int32_t>::max()) {
        throw Invalid("an id must be a positive integer");
      }
      entity.id = int32_t(d);
    }
    // The set covers the whole model, so a face and a material cannot share an id either. Edges do
    // not pass through here: their ids come from nextId, which neither repeats nor takes a given
    // id.
    if (!ids_.insert(entity.id).second) throw Invalid("id " + std::to_string(entity.id) + " twice");
    const value& attributes = member(o, "attributes");
    if (attributes.is<picojson::null>()) return;
    for (const auto& [name, values] : asObject(attributes, "attributes")) {
      auto dictionary = std::make_unique<AttributeDictionary>();
      dictionary->name = name;
      for (const auto& [key, v] : asObject(values, "an attribute dictionary")) {
        // The entry is made before the type is looked at, so a null attribute stays in the
        // dictionary as an empty value.
        AttributeValue& out = dictionary->values[key];
        if (v.is<std::string>()) {
          out = v.get<std::string>();
        } else if (v.is<bool>()) {
          out = v.get<bool>();
        } else if (v.is<double>()) {
          const double d = v.get<double>();
          // JSON has one number type, so the value decides: 3.0 becomes the integer 3, while 2.5
          // and 2147483648 stay doubles. The test on the absolute value also keeps -2147483648 a
          // double.
          if (d == std::floor(d) && std::fabs(d) <= 2147483647.0) {
            out = int32_t(d);
          } else {
            out = d;
          }
        } else if (!v.is<picojson::null>()) {
          throw Invalid("attribute " + key + " must be a text, a number or a flag");
        }
      }
      entity.dictionaries.push_back(std::move(dictionary));
    }
  }

  void readDrawingElement(DrawingElement& element, const object& o) {
    readEntity(element, o);
    element.hidden = asFlag(member(o, "hidden"), false, "hidden");
    element.layer = layerOf(o);
  }

  // Reads the pixels of a texture or an image. The bytes are a flat list without row padding, and
  // their number must match the dimensions exactly.
  void readPicture(Picture& picture, const object& o) {
    picture.width = asCount(member(o, "width"), "width");
    picture.height = asCount(member(o, "height"), "height");
    const value& bits = member(o, "bitsPerPixel");
    picture.bitsPerPixel = bits.is<picojson::null>() ? 24 : asCount(bits, "bitsPerPixel");
    if (picture.bitsPerPixel != 24 && picture.bitsPerPixel != 32) {
      throw Invalid("bitsPerPixel must be 24 or 32");
    }
    for (const value& b : asArray(member(o, "pixels"), "pixels")) {
      const size_t byte = asCount(b, "a pixel byte");
      if (byte > 255) throw Invalid("a pixel byte must be below 256");
      picture.pixels.push_back(uint8_t(byte));
    }
    // Counts of up to 10^9 each: their product may pass 64 bits, and a wrapped product could match
    // a short list of bytes.
    size_t pixelCount = 0;
    // The first test catches a wrapped width * height, the second a wrap in the multiplication by
    // the bits, so the third compares true numbers. A 2 by 2 picture at 24 bits needs 4 * 24 / 8 =
    // 12 bytes. Dividing by bitsPerPixel is possible because it is 24 or 32 by now.
    if (__builtin_mul_overflow(picture.width, picture.height, &pixelCount) ||
        pixelCount > std::numeric_limits<size_t>::max() / picture.bitsPerPixel ||
        picture.pixels.size() != pixelCount * picture.bitsPerPixel / 8) {
      throw Invalid("pixels must hold width * height * bitsPerPixel / 8 bytes");
    }
  }

  void readMaterial(const value& v) {
    const object& o = asObject(v, "a material");
    auto material = std::make_unique<Material>();
    readEntity(*material, o);
    const value& name = member(o, "name");
    material->name = name.is<std::string>() ? name.get<std::string>() : "";
    const value& texture = member(o, "texture");
    if (!texture.is<picojson::null>()) {
      const object& t = asObject(texture, "texture");
      material->texture = std::make_unique<Texture>();
      readPicture(material->texture->picture, t);
      const value& s = member(t, "sScale");
      const value& tScale = member(t, "tScale");
      // A scale the file leaves out keeps the value a new Texture starts with.
      if (!s.is<picojson::null>()) material->texture->sScale = asNumber(s, "sScale");
      if (!tScale.is<picojson::null>()) material->texture->tScale = asNumber(tScale, "tScale");
    }
    // The plain pointer has to be taken before the move below empties material; the record itself
    // stays where it is.
    materialsById_[material->id] = material.get();
    model_.materials.push_back(std::move(material));
  }

  // Null means that the side of the face has no material, while an id that no material has is an
  // error.
  Material* materialOf(const value& v) {
    if (v.is<picojson::null>()) return nullptr;
    auto it = materialsById_.find(asReferencedId(v, "a material id"));
    if (it == materialsById_.end()) throw Invalid("unknown material");
    return it->second;
  }

  // Appends one loop's vertices, edges and edge uses. edgeIndex runs on through all loops of the
  // face: with an outer loop of 4 vertices and a hole of 3, the outer edges are 0 to 3 and the
  // hole's are 4 to 6, so hiddenEdges [5] hides the hole's second edge.
  void readLoop(Loop& loop, const value& v, std::set<size_t>& hiddenEdges, size_t& edgeIndex,
                const Point& normal) {
    const array& points = asArray(v, "a loop");
    if (points.size() < 3) throw Invalid("a loop needs three vertices");
    for (const value& p : points) loop.vertices.push_back({asPoint(p, "a loop vertex")});
    for (size_t i = 0; i < points.size(); ++i, ++edgeIndex) {
      auto edge = std::make_unique<Edge>();
      edge->id = nextId();
      edge->hidden = hiddenEdges.count(edgeIndex) > 0;
      edge->layer = model_.layers.front().get();
      // The use stores the address of its loop, so the loop must not move afterwards. It stores
      // the vertex by index, and the edge pointer is taken before edge is moved away.
      loop.uses.push_back({&loop, i, edge.get(), normal});
      loop.edges.push_back(std::move(edge));
    }
  }

  // Newell's method: sums a term for each side, including the one from the last point back to the
  // first, so it also works for concave outlines. For the square (0,0,0), (1,0,0), (1,1,0),
  // (0,1,0) the third side gives z = (1 - 0) * (1 + 1) = 2 and the others 0, so the normal is
  // (0,0,1): the side from which the points run counterclockwise.
  static Point newellNormal(const array& outer) {
    Point n;
    for (size_t i = 0; i < outer.size(); ++i) {
      const Point a = asPoint(outer[i], "a loop vertex");
      const Point b = asPoint(outer[(i + 1) % outer.size()], "a loop vertex");
      n.x += (a.y - b.y) * (a.z + b.z);
      n.y += (a.z - b.z) * (a.x + b.x);
      n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Points on one line sum to zero, which has no direction and would make the division below
    // meaningless.
    if (length == 0) throw Invalid("a face must not be degenerate");
    return {n.x / length, n.y / length, n.z / length};
  }

  // Yields one coordinate per vertex, in the order of all, so that corner indices serve positions
  // and coordinates alike. Without coordinates in the file, x and y of the position become s and
  // t, with q = 1.
  void readStq(std::vector<Point>& out, const value& v, const std::vector<const Vertex*>& all) {
    if (v.is<picojson::null>()) {
      for (const Vertex* vertex : all) out.push_back({vertex->position.x, vertex->position.y, 1});
      return;
    }
    for (const value& p : asArray(v, "texture coordinates")) {
      out.push_back(asPoint(p, "texture coordinates"));
    }
    if (out.size() != all.size()) throw Invalid("one texture coordinate per loop vertex");
  }

  // Builds a face in the order its parts depend on: the normal before the loops, whose edge uses
  // copy it, and the loops before the triangles and texture coordinates, which are checked against
  // the complete vertex list.
  void readFace(Entities& entities, const value& v) {
    const object& o = asObject(v, "a face");
    auto face = std::make_unique<Face>();
    readDrawingElement(*face, o);
    face->front = materialOf(member(o, "front"));
    face->back = materialOf(member(o, "back"));
    const array& outer = asArray(member(o, "outer"), "outer");
    // readLoop makes the same check, but newellNormal runs before it and would call an empty
    // outline degenerate.
    if (outer.size() < 3) throw Invalid("a loop needs three vertices");
    const value& normal = member(o, "normal");
    // A normal given in the file is taken as it stands, without scaling to length 1.
    face->normal = normal.is<picojson::null>() ? newellNormal(outer) : asPoint(normal, "normal");
    std::set<size_t> hidden;
    for (const value& e : asArray(member(o, "hiddenEdges"), "hiddenEdges")) {
      hidden.insert(asCount(e, "an edge index"));
    }
    size_t edgeIndex = 0;
    readLoop(face->outer, member(o, "outer"), hidden, edgeIndex, face->normal);
    for (const value& loop : asArray(member(o, "inner"), "inner")) {
      // Each hole is allocated on its own, so the loop addresses kept in its edge uses survive the
      // growth of inner.
      face->inner.push_back(std::make_unique<Loop>());
      readLoop(*face->inner.back(), loop, hidden, edgeIndex, face->normal);
    }
    // Taken only after all loops are read: the pointers lead into the vertex vectors, and a later
    // push_back could move their contents.
    const std::vector<const Vertex*> all = faceVertices(*face);
    const value& triangles = member(o, "triangles");
    if (triangles.is<picojson::null>()) {
      if (!face->inner.empty()) throw Invalid("a face with holes needs its triangles");
      // Fans out from vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). This covers the
      // outline exactly when it is convex; other shapes should bring their own triangles.
      for (size_t i = 1; i + 1 < face->outer.vertices.size(); ++i) {
        face->triangles.insert(face->triangles.end(), {0, i, i + 1});
      }
    } else {
      for (const value& t : asArray(triangles, "triangles")) {
        const array& corners = asArray(t, "a triangle");
        if (corners.size() != 3) throw Invalid("a triangle has three corners");
        for (const value& c : corners) {
          const size_t index = asCount(c, "a corner");
          // Corners count through the outer loop and then the holes, as faceVertices lists them:
          // after an outer loop of 4 vertices, corner 4 is the first vertex of the first hole.
          if (index >= all.size()) throw Invalid("a corner beyond the loop vertices");
          face->triangles.push_back(index);
        }
      }
    }
    readStq(face->frontStq, member(o, "frontUV"), all);
    readStq(face->backStq, member(o, "backUV"), all);
    entities.faces.push_back(std::move(face));
  }

  // Links both ways: the instance points at its definition, and the definition lists its
  // instances. parent is the definition whose entities hold the instance, or null at the top of
  // the model.
  void readInstance(Entities& entities, const value& v, ComponentDefinition* parent) {
    const object& o = asObject(v, "an instance");
    auto instance = std::make_unique<ComponentInstance>();
    readDrawingElement(*instance, o);
    auto it = definitionsById_.find(asReferencedId(member(o, "definition"), "definition"));
    if (it == definitionsById_.end()) throw Invalid("unknown definition");
    instance->definition = it->second;
    instance->parent = parent;
    it->second->instances.push_back(instance.get());
    instancesById_[instance->id] = instance.get();
    // Without a transform the instance keeps the one it was constructed with.
    const value& transform = member(o, "transform");
    if (!transform.is<picojson::null>()) {
      const array& numbers = asArray(transform, "transform");
      if (numbers.size() != 12) throw Invalid("a transform has twelve numbers");
      for (size_t i = 0; i < 12; ++i) instance->transform[i] = asNumber(numbers[i], "transform");
    }
    entities.instances.push_back(std::move(instance));
  }

  void readImage(Entities& entities, const value& v) {
    const object& o = asObject(v, "an image");
    auto image = std::make_unique<Image>();
    readDrawingElement(*image, o);
    // An image carries its picture members on its own object, whereas a material keeps them in a
    // nested texture object.
    readPicture(image->picture, o);
    entities.images.push_back(std::move(image));
  }

  // Reads one entity container, the model's own or a definition's; owner is null for the model.
  // Null or missing entities leave the container empty.
  void readEntities(Entities& entities, const value& v, ComponentDefinition* owner) {
    if (v.is<picojson::null>()) return;
    const object& o = asObject(v, "entities");
    for (const value& f : asArray(member(o, "faces"), "faces")) readFace(entities, f);
    for (const value& i : asArray(member(o, "instances"), "instances")) {
      readInstance(entities, i, owner);
    }
    for (const value& i : asArray(member(o, "images"), "images")) readImage(entities, i);
  }

  Model& model_;
  // Ids in use by the entities read so far, for finding duplicates.
  std::set<int32_t> ids_;
  // Ids the file gives anywhere, filled before the reading starts so that nextId can step over
  // them.
  std::set<int32_t> givenIds_;
  int32_t nextId_ = 1000000;
  // These maps do not own their records. Materials and definitions are entered before the entities
  // that refer to them are read.
  std::map<int32_t, Material*> materialsById_;
  std::map<int32_t, ComponentDefinition*> definitionsById_;
  std::map<int32_t, ComponentInstance*> instancesById_;
};

}  // namespace

// Reads the whole file as bytes, without newline translation. An empty file comes through as empty
// text and is left for the parser to refuse.
std::unique_ptr<Model> readModelFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return nullptr;
  }
  std::stringstream read;
  read << in.rdbuf();
  return readModelText(read.str(), path, error);
}

// Returns a complete model or null with error set. The steps build on each other: the nesting
// check protects the parser's recursion, and the Reader sees only text that parsed.
std::unique_ptr<Model> readModelText(const std::string& text, const std::string& path,
                                     std::string& error) {
  if (!nestingWithin(text, kMaxNesting)) {
    error = "arrays and objects nested more than " + std::to_string(kMaxNesting) + " deep";
    return nullptr;
  }
  value root;
  std::string parseError;
  try {
    parseError = picojson::parse(root, text);
  } catch (const std::overflow_error&) {
    // The parser's one throw: a number that is infinite as a double.
    parseError = "a number beyond the range of a double";
  }
  if (!parseError.empty()) {
    error = parseError;
    return nullptr;
  }
  auto model = std::make_unique<Model>();
  model->path = path;
  // Only Invalid is turned into an error text here; other exceptions, such as a failed allocation,
  // pass on to the caller.
  try {
    Reader(*model).read(asObject(root, "a model"));
  } catch (const Invalid& e) {
    error = e.what();
    return nullptr;
  }
  return model;
}

// Takes ownership and returns an address that stays valid: growing the vector moves the owning
// pointers, not the models. The list is never destroyed, so references still work while static
// objects are torn down at exit. The lock allows loads from several threads.
Model* keepModel(std::unique_ptr<Model> model) {
  static std::mutex lock;
  static auto* kept = new std::vector<std::unique_ptr<Model>>;  // for the life of the process
  std::lock_guard<std::mutex> guard(lock);
  kept->push_back(std::move(model));
  return kept->back().get();
}

// Defines the vertex numbering that triangle corners and texture coordinates rely on: the outer
// loop first, then the holes in order. The pointers hold as long as the face lives and its vertex
// lists are not changed.
std::vector<const Vertex*> faceVertices(const Face& face) {
  std::vector<const Vertex*> all;
  for (const Vertex& v : face.outer.vertices) all.push_back(&v);
  for (const auto& loop : face.inner) {
    for (const Vertex& v : loop->vertices) all.push_back(&v);
  }
  return all;
}

}  // namespace sketchup
