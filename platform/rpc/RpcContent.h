// The content the stand-in RPC library serves, read from its description file (README.md).
#pragma once

#include "rpc/RPCapi.h"

#include <string>
#include <vector>

namespace rpcstandin {

// One layer of a texture: its size and bytes as the description gives them (nothing checks that
// they agree); a failing layer is reported present but cannot be read.
struct Layer {
  bool present = false;
  bool failRead = false;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
};

struct TextureContent {
  Layer layers[2];  // RPCapi::kColourLayer, RPCapi::kOpacityLayer
};

// One piece of content. Indices are kept as given, in range or not.
struct Content {
  std::string id;
  std::string file;  // the path SetRPCByFile names it by ("" for none)
  bool hasMesh = true;
  std::vector<double> positions;  // x, y, z of each vertex
  std::vector<RPCapi::MeshFace> faces;
  std::vector<double> coordinates;  // u, v of each coordinate
  std::vector<RPCapi::TextureFace> textureFaces;
  bool texturesFail = false;
  std::vector<TextureContent> textures;
};

struct Library {
  bool api = true;  // false: RPCgetAPI answers null
  std::vector<Content> contents;
};

// Reads a description text. False with a message when it is not valid JSON of the described form;
// `out` is then left as it was.
bool parseDescription(const std::string& json, Library& out, std::string& error);

// The description file: the one RPCAPI_CONTENT names, else "RPCapi.json" beside the library.
std::string descriptionPath();

// Reads the description file; an empty library (with the API) when there is none, and an empty
// library with a message on stderr when it cannot be read.
Library loadLibraryContent();

}  // namespace rpcstandin
