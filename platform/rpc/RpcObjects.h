// The stand-in RPC library's objects over its content (RpcContent.h).
#pragma once

#include "rpc/RPCapi.h"
#include "rpc/RpcContent.h"

#include <memory>
#include <string>

namespace rpcstandin {

// The API object: makes instances and id objects sharing the library's content.
class ContentApi final : public RPCapi::API {
 public:
  explicit ContentApi(std::shared_ptr<const Library> library) : library_(std::move(library)) {}
  RPCapi::BaseObject* create(int kind) override;
  void setClient(RPCapi::Client* client) override { client_ = client; }

 private:
  std::shared_ptr<const Library> library_;
  RPCapi::Client* client_ = nullptr;
};

// An id object: the id it was given.
class ContentId final : public RPCapiEx::IDex {
 public:
  bool setId(const RPCapi::TextRecord& id) override;
  const std::string& id() const { return id_; }

 private:
  std::string id_;
};

// An instance: the content it was last pointed at (none at first).
class ContentInstance final : public RPCapi::Instance {
 public:
  explicit ContentInstance(std::shared_ptr<const Library> library) : library_(std::move(library)) {}
  RPCapi::Mesh* mesh(int zero, double x, double y, double z) override;
  bool textures(double x, double y, double z, int& count, RPCapi::Texture**& textures,
                RPCapi::TextureMesh*& textureMesh) override;
  bool setContent(RPCapi::BaseObject* idObject) override;
  bool setContentFile(const RPCapi::TextRecord& path) override;

 private:
  std::shared_ptr<const Library> library_;
  const Content* content_ = nullptr;
};

}  // namespace rpcstandin
