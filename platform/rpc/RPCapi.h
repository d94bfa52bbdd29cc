// The interfaces of the RPC content library "RPCapi" as the extension module calls them, and the
// library's entry RPCgetAPI.
//
// Every class is abstract, its operations virtual. Each operation sits at a fixed position of its
// class (counted from 0, the deleting destructor, in declaration order, a derived class going on
// from its base's last position); the position is written beside it. Positions the module never
// calls are placeholders (`reservedN`) that keep the later ones in place.
//
// Ownership: every object the library hands out (the API object, instances, id objects, meshes,
// texture meshes, textures) belongs to the caller, who deletes it through its virtual destructor;
// a texture array from Instance::textures is freed with delete[] after its textures, and pixel
// blocks from Texture::readLayer with delete[]. Arrays a mesh or texture mesh answers stay owned by
// that object and live as long as it does.
//
// Everything is defined in this header (no out-of-line member), so both the library and its caller
// carry the type information that checked conversions (dynamic_cast) compare across them.
#pragma once

#include <cstddef>
#include <cstdint>

#define RPCAPI_VISIBLE __attribute__((visibility("default")))
#define RPCAPI_RESERVED(position) \
  virtual void reserved##position() {}

namespace RPCapi {

// A text exchanged with the library: a zero-terminated text at offset 0, a byte 1 at offset 8.
struct TextRecord {
  const char* text = nullptr;
  uint8_t flag = 1;
};
static_assert(offsetof(TextRecord, flag) == 8, "the flag byte follows the text pointer");

// Kinds the API object creates (API::create).
constexpr int kKindIdObject = 12;  // an RPCapiEx::IDex
constexpr int kKindInstance = 13;  // an RPCapi::Instance

// Layers of a texture (Texture::hasLayer, Texture::readLayer).
constexpr int kColourLayer = 0;   // three bytes per pixel
constexpr int kOpacityLayer = 1;  // one byte per pixel

// A face of a content mesh: 24 bytes, the first three int32 its vertex indices.
struct MeshFace {
  int32_t vertices[3];
  int32_t unused[3];
};
static_assert(sizeof(MeshFace) == 24, "a mesh face record is 24 bytes");

// A face of a texture mesh: three texture-coordinate indices and a material id.
struct TextureFace {
  int32_t coordinates[3];
  int32_t material;
};
static_assert(sizeof(TextureFace) == 16, "a texture face record is four int32");

class API;

// The client: made by the caller, handed to the library through API::setClient.
class RPCAPI_VISIBLE Client {
 public:
  virtual ~Client() = default;                              // 0
  virtual TextRecord* name(TextRecord* out) = 0;            // 1: fills `out` with the client's name
  virtual API* api() = 0;                                   // 2
  virtual int operation3() = 0;                             // 3
  virtual TextRecord* contentFolder(int* flag) = 0;         // 4: sets *flag, answers a lasting text
  virtual TextRecord* relativeFolder(TextRecord* out) = 0;  // 5
  virtual void operation6() = 0;                            // 6
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  // 9: sets the four outputs; `unread` is not read.
  virtual void operation9(void* unread, int32_t* a, int64_t* b, int64_t* c, int64_t* d) = 0;
  virtual bool operation10() = 0;  // 10
};

// The common base of the objects API::create makes.
class RPCAPI_VISIBLE BaseObject {
 public:
  virtual ~BaseObject() = default;  // 0
};

// A content mesh.
class RPCAPI_VISIBLE Mesh {
 public:
  virtual ~Mesh() = default;  // 0
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  RPCAPI_RESERVED(9)
  RPCAPI_RESERVED(10)
  virtual const MeshFace* faces() = 0;    // 11 (null: none)
  virtual const double* positions() = 0;  // 12: x, y, z of each vertex (null: none)
  virtual int faceCount() = 0;            // 13: records answered by faces()
  RPCAPI_RESERVED(14)
  virtual int vertexCount() = 0;  // 15: vertices answered by positions()
};

// The texture coordinates of a content mesh.
class RPCAPI_VISIBLE TextureMesh {
 public:
  virtual ~TextureMesh() = default;  // 0
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  virtual const TextureFace* faces() = 0;   // 9 (null: none)
  virtual const double* coordinates() = 0;  // 10: u, v of each coordinate (null: none)
  virtual int coordinateCount() = 0;        // 11: pairs answered by coordinates()
  virtual int faceCount() = 0;              // 12: records answered by faces()
};

// One texture of a piece of content, with a colour and/or an opacity layer.
class RPCAPI_VISIBLE Texture {
 public:
  virtual ~Texture() = default;  // 0
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  RPCAPI_RESERVED(9)
  // 10: the layer's pixels in a new block (delete[]) and its size; the byte count, 0 with a null
  // block when it cannot be read. The module passes 1 and 2 for `one` and `two`.
  virtual int readLayer(unsigned char*& pixels, int one, int layer, int two, int& width,
                        int& height) = 0;
  RPCAPI_RESERVED(11)
  virtual bool hasLayer(int layer) = 0;  // 12
};

// One piece of RPC content.
class RPCAPI_VISIBLE Instance : public BaseObject {
 public:
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  RPCAPI_RESERVED(9)
  RPCAPI_RESERVED(10)
  RPCAPI_RESERVED(11)
  RPCAPI_RESERVED(12)
  RPCAPI_RESERVED(13)
  RPCAPI_RESERVED(14)
  // 15: the content's mesh seen along (x, y, z); null when there is none.
  virtual Mesh* mesh(int zero, double x, double y, double z) = 0;
  RPCAPI_RESERVED(16)
  RPCAPI_RESERVED(17)
  RPCAPI_RESERVED(18)
  RPCAPI_RESERVED(19)
  RPCAPI_RESERVED(20)
  RPCAPI_RESERVED(21)
  RPCAPI_RESERVED(22)
  // 23: the textures (a new array of `count` new textures) and the texture mesh; false on failure.
  virtual bool textures(double x, double y, double z, int& count, Texture**& textures,
                        TextureMesh*& textureMesh) = 0;
  RPCAPI_RESERVED(24)
  RPCAPI_RESERVED(25)
  RPCAPI_RESERVED(26)
  RPCAPI_RESERVED(27)
  RPCAPI_RESERVED(28)
  RPCAPI_RESERVED(29)
  virtual bool setContent(BaseObject* idObject) = 0;        // 30: the content the id object names
  virtual bool setContentFile(const TextRecord& path) = 0;  // 31: the content of a file
};

// The library's object: makes the other objects.
class RPCAPI_VISIBLE API {
 public:
  virtual ~API() = default;  // 0
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  virtual BaseObject* create(int kind) = 0;  // 7: a new object of the kind, or null
  RPCAPI_RESERVED(8)
  RPCAPI_RESERVED(9)
  RPCAPI_RESERVED(10)
  RPCAPI_RESERVED(11)
  RPCAPI_RESERVED(12)
  RPCAPI_RESERVED(13)
  RPCAPI_RESERVED(14)
  RPCAPI_RESERVED(15)
  virtual void setClient(Client* client) = 0;  // 16: the caller's client (not owned)
};

}  // namespace RPCapi

namespace RPCapiEx {

// An object naming content by its id.
class RPCAPI_VISIBLE IDex : public RPCapi::BaseObject {
 public:
  RPCAPI_RESERVED(1)
  RPCAPI_RESERVED(2)
  RPCAPI_RESERVED(3)
  RPCAPI_RESERVED(4)
  RPCAPI_RESERVED(5)
  RPCAPI_RESERVED(6)
  RPCAPI_RESERVED(7)
  RPCAPI_RESERVED(8)
  RPCAPI_RESERVED(9)
  RPCAPI_RESERVED(10)
  RPCAPI_RESERVED(11)
  RPCAPI_RESERVED(12)
  virtual bool setId(const RPCapi::TextRecord& id) = 0;  // 13
};

}  // namespace RPCapiEx

// The library's entry: the API object (owned by the caller), or null. The module passes 0.
extern "C" {
using RPCgetAPIFunction = RPCapi::API* (*)(int);
RPCAPI_VISIBLE RPCapi::API* RPCgetAPI(int reserved);
}

// The entry's exported name.
constexpr const char* kRPCgetAPIName = "RPCgetAPI";

#undef RPCAPI_RESERVED
