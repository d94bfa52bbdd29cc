/*
 * Turns the JSON description into a Library in two stages: picojson parses the text, then a set of
 * small typed readers walks the value tree and copies it into plain structs. A reader that meets a
 * wrong type throws Bad, and parseDescription catches it and turns it into a false answer with a
 * message, so no exception of that kind reaches a caller. loadLibraryContent sits on top: it picks
 * the path, reads the whole file and falls back to a default Library when the text is refused.
 */
#include "rpc/RpcContent.h"

#include <picojson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <limits>
#include <sstream>

namespace rpcstandin {

namespace {

constexpr const char* kContentVariable = "RPCAPI_CONTENT";
constexpr const char* kDescriptionName = "RPCapi.json";

// Carries the message from a reader, however deep in the tree, straight to the catch in
// parseDescription. Syntax errors do not take this route, since picojson reports those as a
// returned string.
struct Bad {
  std::string what;
};

// An absent key and an explicit null look the same to the callers. The shared null is static
// because a reference is returned; a local value would be gone by the time it is read.
const picojson::value& member(const picojson::object& o, const char* name) {
  static const picojson::value null;
  auto it = o.find(name);
  return it == o.end() ? null : it->second;
}

const picojson::object& asObject(const picojson::value& v, const std::string& what) {
  if (!v.is<picojson::object>()) throw Bad{what + " must be an object"};
  return v.get<picojson::object>();
}

const picojson::array& asArray(const picojson::value& v, const std::string& what) {
  if (!v.is<picojson::array>()) throw Bad{what + " must be an array"};
  return v.get<picojson::array>();
}

double asNumber(const picojson::value& v, const std::string& what) {
  if (!v.is<double>()) throw Bad{what + " must be a number"};
  return v.get<double>();
}

int32_t asInt(const picojson::value& v, const std::string& what) {
  const double d = asNumber(v, what);
  // The range is tested before the cast because converting a double that does not fit an int32_t
  // is undefined. 3.0 passes as 3, while 2.5 and 2147483648 are refused.
  if (d != std::floor(d) || d < std::numeric_limits<int32_t>::min() ||
      d > std::numeric_limits<int32_t>::max()) {
    throw Bad{what + " must be a 32-bit integer"};
  }
  return int32_t(d);
}

bool asFlag(const picojson::value& v, const std::string& what) {
  // Absent means false here, so a flag whose default is true needs its own null test before the
  // call, as "api" has in parseDescription.
  if (v.is<picojson::null>()) return false;
  if (!v.is<bool>()) throw Bad{what + " must be true or false"};
  return v.get<bool>();
}

// An array of arrays of `width` numbers, appended flat.
template <class T, class Read>
void readRows(const picojson::value& v, size_t width, const std::string& what, Read read,
              std::vector<T>& out) {
  if (v.is<picojson::null>()) return;
  for (const picojson::value& row : asArray(v, what)) {
    const picojson::array& items = asArray(row, what + " entry");
    // Holding every row to the exact width keeps the flat list a multiple of it, which the
    // regrouping loops in readContent depend on.
    if (items.size() != width)
      throw Bad{what + " entries hold " + std::to_string(width) + " numbers"};
    for (const picojson::value& item : items) out.push_back(read(item, what));
  }
}

Layer readLayer(const picojson::value& v, const std::string& what) {
  Layer layer;
  if (v.is<picojson::null>()) return layer;
  const picojson::object& o = asObject(v, what);
  // Presence comes from the object being there, so once it is, width, height and bytes are all
  // required, even for a layer marked "fail". An empty object is refused because its width is not
  // a number.
  layer.present = true;
  layer.failRead = asFlag(member(o, "fail"), what + ".fail");
  layer.width = asInt(member(o, "width"), what + ".width");
  layer.height = asInt(member(o, "height"), what + ".height");
  for (const picojson::value& b : asArray(member(o, "bytes"), what + ".bytes")) {
    const int32_t byte = asInt(b, what + ".bytes");
    if (byte < 0 || byte > 255) throw Bad{what + ".bytes must be bytes"};
    layer.bytes.push_back(static_cast<unsigned char>(byte));
  }
  return layer;
}

Content readContent(const picojson::value& v) {
  const picojson::object& o = asObject(v, "content");
  Content c;
  const picojson::value& id = member(o, "id");
  if (!id.is<std::string>()) throw Bad{"content.id must be a text"};
  c.id = id.get<std::string>();
  // Unlike the id, a file that is missing or is not a text is no error; the content simply has no
  // path and can be found by id alone.
  if (const picojson::value& file = member(o, "file"); file.is<std::string>()) {
    c.file = file.get<std::string>();
  }
  const picojson::value& mesh = member(o, "mesh");
  // Overrides the struct's default of true: a missing or null mesh means none, while an empty
  // object is a mesh with no vertices and no faces.
  c.hasMesh = !mesh.is<picojson::null>();
  if (c.hasMesh) {
    const picojson::object& m = asObject(mesh, "mesh");
    readRows(member(m, "vertices"), 3, "mesh.vertices", asNumber, c.positions);
    std::vector<int32_t> flat;
    readRows(member(m, "faces"), 3, "mesh.faces", asInt, flat);
    // Regroups the flat indices by three: 0, 1, 2, 2, 1, 7 becomes the faces (0, 1, 2) and (2, 1,
    // 7). No index is compared with the vertex count.
    for (size_t i = 0; i + 2 < flat.size(); i += 3) {
      c.faces.push_back(RPCapi::MeshFace{{flat[i], flat[i + 1], flat[i + 2]}, {0, 0, 0}});
    }
  }
  if (const picojson::value& tm = member(o, "texture_mesh"); !tm.is<picojson::null>()) {
    const picojson::object& t = asObject(tm, "texture_mesh");
    readRows(member(t, "coordinates"), 2, "texture_mesh.coordinates", asNumber, c.coordinates);
    std::vector<int32_t> flat;
    readRows(member(t, "faces"), 4, "texture_mesh.faces", asInt, flat);
    // Four numbers make one face, three coordinate indices and then the material: 0, 1, -1, 3
    // gives the indices (0, 1, -1) and material 3.
    for (size_t i = 0; i + 3 < flat.size(); i += 4) {
      c.textureFaces.push_back(
          RPCapi::TextureFace{{flat[i], flat[i + 1], flat[i + 2]}, flat[i + 3]});
    }
  }
  c.texturesFail = asFlag(member(o, "textures_fail"), "textures_fail");
  if (const picojson::value& list = member(o, "textures"); !list.is<picojson::null>()) {
    for (const picojson::value& t : asArray(list, "textures")) {
      // An empty object is a valid texture with both layers absent, and it still counts as an
      // entry in the list.
      const picojson::object& to = asObject(t, "texture");
      TextureContent texture;
      texture.layers[RPCapi::kColourLayer] = readLayer(member(to, "color"), "texture.color");
      texture.layers[RPCapi::kOpacityLayer] = readLayer(member(to, "opacity"), "texture.opacity");
      c.textures.push_back(std::move(texture));
    }
  }
  return c;
}

std::string libraryFolder() {
  Dl_info info{};
  // dladdr is given the address of this very function, so it names the binary that holds this code
  // and the folder does not depend on the working directory. "/opt/a/lib.so" gives "/opt/a".
  if (!dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) || !info.dli_fname) return "";
  std::string file = info.dli_fname;
  const size_t cut = file.rfind('/');
  return cut == std::string::npos ? "." : file.substr(0, cut);
}

}  // namespace

bool parseDescription(const std::string& json, Library& out, std::string& error) {
  picojson::value root;
  const std::string parseError = picojson::parse(root, json);
  if (!parseError.empty()) {
    error = parseError;
    return false;
  }
  try {
    const picojson::object& o = asObject(root, "the description");
    // Filled aside and moved into `out` at the end, so a Bad thrown halfway leaves no partly read
    // contents behind.
    Library library;
    if (const picojson::value& api = member(o, "api"); !api.is<picojson::null>()) {
      library.api = asFlag(api, "api");
    }
    if (const picojson::value& list = member(o, "contents"); !list.is<picojson::null>()) {
      for (const picojson::value& c : asArray(list, "contents")) {
        library.contents.push_back(readContent(c));
      }
    }
    out = std::move(library);
    return true;
  } catch (const Bad& bad) {
    error = bad.what;
    return false;
  }
}

std::string descriptionPath() {
  // A variable that is set but empty counts as unset.
  if (const char* named = std::getenv(kContentVariable); named && *named) return named;
  return libraryFolder() + "/" + kDescriptionName;
}

Library loadLibraryContent() {
  Library library;
  const std::string path = descriptionPath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return library;
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  // After a refusal the library still has its defaults, so the entry goes on to answer an API
  // object that has no contents.
  if (!parseDescription(text.str(), library, error)) {
    std::fprintf(stderr, "RPCapi: %s: %s\n", path.c_str(), error.c_str());
  }
  return library;
}

}  // namespace rpcstandin
