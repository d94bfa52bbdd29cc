// ArchVisionPluginSample::RenderableObject: one piece of RPC content (an instance of the RPC
// content library, owned) and its export into a renderer as a GeomStaticMesh named N with a
// MtlMulti "N/Material" holding one material per content texture (ExportToRenderer.cpp,
// ExportTexturesToRenderer.cpp). Its members are exported.
//
// Content from the library is checked before use: a face whose vertex or texture-coordinate index
// lies outside the arrays the library gave (or past the mesh's own faces) is left out; a texture
// layer that cannot be read or holds fewer pixels than its width times its height gets no plugins.
#pragma once

#include "pim/ModuleExport.h"
#include "pim/Vector3d.h"

#include <string>

namespace RPCapi {
class Instance;
class Mesh;
class Texture;
class TextureMesh;
}  // namespace RPCapi
namespace Tarn {
class TarnRenderer;
struct Vector;
}  // namespace Tarn

namespace ArchVisionPluginSample {

class PIM_EXPORTED RenderableObject {
 public:
  // An instance from the API object (kind 13, accepted only as an RPCapi::Instance); none when the
  // client has no API object.
  RenderableObject();
  // Both copy the two pointers as they stand.
  RenderableObject(const RenderableObject& other);
  RenderableObject& operator=(const RenderableObject& other);
  // Deletes the instance and the mesh object.
  virtual ~RenderableObject();

  // Points the instance at the content of the id: an id object (kind 12, accepted only as an
  // RPCapiEx::IDex) is given the id and handed to the instance; false when there is no id object,
  // no instance or the instance refuses it.
  bool SetRPCById(const char*& id);
  // Points the instance at the content of a file; false when there is no instance or it refuses.
  bool SetRPCByFile(const char*& path);
  // The instance exists.
  bool IsValid();

  // Exports the content seen along the vector into the renderer under the base name; false when
  // the library gives no mesh or no textures, or the mesh plugin is refused (plugins made so far
  // stay).
  bool ExportToRenderer(Tarn::TarnRenderer* renderer, const std::string* name,
                        const Tarn::Vector* vector);

 private:
  // The materials of the content's textures; the texture count, the textures and the texture mesh
  // are handed back to the caller, who deletes them. False when the library reports a failure or
  // there are no textures.
  bool ExportTexturesToRenderer(Tarn::TarnRenderer* renderer, const std::string* name,
                                Vector3d& vector, int& count, RPCapi::Texture**& textures,
                                RPCapi::TextureMesh*& textureMesh);

  RPCapi::Instance* mInstance = nullptr;
  RPCapi::Mesh* mMesh = nullptr;  // never set by the export
};

}  // namespace ArchVisionPluginSample
