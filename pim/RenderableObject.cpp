/*
 * Holds the lifetime of one RPC content instance and the ways to point it at content. The
 * constructor asks the client's API object for the instance; without one the pointer stays null,
 * and the setters then answer false instead of using it.
 */
#include "pim/RenderableObject.h"

#include "pim/PluginEntry.h"
#include "pim/RPCClient.h"

#include "rpc/RPCapi.h"

namespace ArchVisionPluginSample {

namespace {

// Checks each link of the chain from plugin entry to client to API object, so a break at any point
// gives null.
RPCapi::API* apiObject() {
  PluginEntry* entry = PluginEntry::Instance();
  RPCClient* client = entry ? entry->Client() : nullptr;
  return client ? client->api() : nullptr;
}

// A new object of the kind, kept only when it is a T (anything else is deleted).
template <class T>
T* createAs(int kind) {
  RPCapi::API* api = apiObject();
  if (!api) return nullptr;
  RPCapi::BaseObject* made = api->create(kind);
  // A null result passes through here unharmed: the cast gives null and deleting null does
  // nothing.
  T* wanted = dynamic_cast<T*>(made);
  if (!wanted) delete made;
  return wanted;
}

}  // namespace

RenderableObject::RenderableObject()
    : mInstance(createAs<RPCapi::Instance>(RPCapi::kKindInstance)) {}

RenderableObject::RenderableObject(const RenderableObject& other)
    : mInstance(other.mInstance), mMesh(other.mMesh) {}

RenderableObject& RenderableObject::operator=(const RenderableObject& other) {
  mInstance = other.mInstance;
  mMesh = other.mMesh;
  return *this;
}

RenderableObject::~RenderableObject() {
  delete mInstance;
  delete mMesh;
}

bool RenderableObject::SetRPCById(const char*& id) {
  RPCapiEx::IDex* idObject = createAs<RPCapiEx::IDex>(RPCapi::kKindIdObject);
  if (!idObject) return false;
  idObject->setId(RPCapi::TextRecord{id, 1});
  const bool set = mInstance && mInstance->setContent(idObject);
  // The id object belongs to this method and is deleted whether or not the instance accepted it.
  delete idObject;
  return set;
}

bool RenderableObject::SetRPCByFile(const char*& path) {
  return mInstance && mInstance->setContentFile(RPCapi::TextRecord{path, 1});
}

bool RenderableObject::IsValid() { return mInstance != nullptr; }

}  // namespace ArchVisionPluginSample
