/*
 * Implements the RPCapi interfaces over a shared, read-only Library. ContentApi makes instances
 * and id objects; an id object carries a text to ContentInstance::setContent, which looks it up
 * and keeps a pointer to the matching Content, and mesh and textures then build new objects from
 * that Content. A setter must therefore succeed before mesh or textures has anything to give. The
 * objects handed out are allocated with new and belong to the caller.
 */
#include "rpc/RpcObjects.h"

#include <algorithm>
#include <cstring>

namespace rpcstandin {

namespace {

// Holds its own copies of the arrays, so the pointers it gives out stay good for as long as the
// mesh itself lives, whatever happens to the instance that made it.
class ContentMesh final : public RPCapi::Mesh {
 public:
  explicit ContentMesh(const Content& c) : positions_(c.positions), faces_(c.faces) {}
  const RPCapi::MeshFace* faces() override { return faces_.empty() ? nullptr : faces_.data(); }
  const double* positions() override { return positions_.empty() ? nullptr : positions_.data(); }
  int faceCount() override { return int(faces_.size()); }
  // Three doubles make one vertex, so 9 values count as 3.
  int vertexCount() override { return int(positions_.size() / 3); }

 private:
  std::vector<double> positions_;
  std::vector<RPCapi::MeshFace> faces_;
};

class ContentTextureMesh final : public RPCapi::TextureMesh {
 public:
  explicit ContentTextureMesh(const Content& c)
      : coordinates_(c.coordinates), faces_(c.textureFaces) {}
  const RPCapi::TextureFace* faces() override { return faces_.empty() ? nullptr : faces_.data(); }
  const double* coordinates() override {
    return coordinates_.empty() ? nullptr : coordinates_.data();
  }
  // Two doubles make one coordinate, so 4 values count as 2.
  int coordinateCount() override { return int(coordinates_.size() / 2); }
  int faceCount() override { return int(faces_.size()); }

 private:
  std::vector<double> coordinates_;
  std::vector<RPCapi::TextureFace> faces_;
};

class ContentTexture final : public RPCapi::Texture {
 public:
  explicit ContentTexture(const TextureContent& t) : texture_(t) {}

  // Answers the number of bytes copied, or 0 with a null pointer and zero sizes. The buffer comes
  // from new[], so the caller releases it with delete[]. Its length follows the bytes of the
  // description, not width times height.
  int readLayer(unsigned char*& pixels, int, int layer, int, int& width, int& height) override {
    pixels = nullptr;
    width = 0;
    height = 0;
    // Has to come before the indexing below, since `layers` holds just these two entries.
    if (layer != RPCapi::kColourLayer && layer != RPCapi::kOpacityLayer) return 0;
    const Layer& l = texture_.layers[layer];
    if (!l.present || l.failRead || l.bytes.empty()) return 0;
    pixels = new unsigned char[l.bytes.size()];
    std::memcpy(pixels, l.bytes.data(), l.bytes.size());
    width = l.width;
    height = l.height;
    return int(l.bytes.size());
  }

  // Looks at presence alone, so a layer marked as failing answers true here and 0 from readLayer.
  bool hasLayer(int layer) override {
    return (layer == RPCapi::kColourLayer || layer == RPCapi::kOpacityLayer) &&
           texture_.layers[layer].present;
  }

 private:
  TextureContent texture_;
};

}  // namespace

RPCapi::BaseObject* ContentApi::create(int kind) {
  // The instance takes a share of the library, which keeps its Content pointer valid even after
  // this API object is deleted.
  if (kind == RPCapi::kKindInstance) return new ContentInstance(library_);
  if (kind == RPCapi::kKindIdObject) return new ContentId;
  return nullptr;
}

bool ContentId::setId(const RPCapi::TextRecord& id) {
  // Copies the text, with null stored as an empty id. Nothing is looked up yet, so an unknown id
  // is accepted here and refused later by setContent.
  id_ = id.text ? id.text : "";
  return true;
}

RPCapi::Mesh* ContentInstance::mesh(int, double, double, double) {
  if (!content_ || !content_->hasMesh) return nullptr;
  return new ContentMesh(*content_);
}

bool ContentInstance::textures(double, double, double, int& count, RPCapi::Texture**& textures,
                               RPCapi::TextureMesh*& textureMesh) {
  // The outputs are cleared first so that each early return leaves null pointers behind.
  count = 0;
  textures = nullptr;
  textureMesh = nullptr;
  if (!content_) return false;
  if (content_->texturesFail) {
    // A failure that still reports the content's count, and hands out nothing.
    count = int(content_->textures.size());
    return false;
  }
  count = int(content_->textures.size());
  // The caller frees each texture, the array with delete[], and the texture mesh. With no textures
  // the call still succeeds, with count 0, an array of no elements and a texture mesh.
  textures = new RPCapi::Texture*[content_->textures.size()];
  for (size_t i = 0; i < content_->textures.size(); ++i) {
    textures[i] = new ContentTexture(content_->textures[i]);
  }
  textureMesh = new ContentTextureMesh(*content_);
  return true;
}

bool ContentInstance::setContent(RPCapi::BaseObject* idObject) {
  // The cast gives null for a null pointer and for an object that is not a ContentId, so both are
  // refused.
  const auto* named = dynamic_cast<const ContentId*>(idObject);
  if (!named) return false;
  const auto& contents = library_->contents;
  auto it = std::find_if(contents.begin(), contents.end(),
                         [&](const Content& c) { return c.id == named->id(); });
  if (it == contents.end()) return false;
  // Points into the library's vector, which is const and so does not move its elements. A failed
  // lookup returns before this line and keeps the earlier content; among equal ids the first one
  // wins.
  content_ = &*it;
  return true;
}

bool ContentInstance::setContentFile(const RPCapi::TextRecord& path) {
  if (!path.text || !*path.text) return false;
  const auto& contents = library_->contents;
  auto it = std::find_if(contents.begin(), contents.end(),
                         [&](const Content& c) { return !c.file.empty() && c.file == path.text; });
  if (it == contents.end()) return false;
  content_ = &*it;
  return true;
}

}  // namespace rpcstandin
