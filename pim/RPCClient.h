// ArchVisionPluginSample::RPCClient: the module's client of the RPC content library. Made once, for
// the PluginEntry singleton when the module file is loaded: loads the library of the host's
// ArchVision plug-in folder and keeps its API object, or keeps none when the library is missing,
// lacks its entry or the entry gives nothing (everything that needs the API then finds none).
// Not exported.
#pragma once

#include "rpc/RPCapi.h"

#include <string>

namespace ArchVisionPluginSample {

class RPCClient : public RPCapi::Client {
 public:
  // Loads the library of rpcLibraryPath(pim::hostYear()) and hands it this client.
  RPCClient();
  RPCClient(const RPCClient&) = delete;
  RPCClient& operator=(const RPCClient&) = delete;
  // Deletes the API object and unloads the library.
  ~RPCClient() override;

  RPCapi::TextRecord* name(RPCapi::TextRecord* out) override;  // "ArchVisionPluginSample"
  RPCapi::API* api() override { return mApi; }                 // null: none
  int operation3() override { return 1; }
  RPCapi::TextRecord* contentFolder(int* flag) override;                 // *flag = 1; "C:\RPC"
  RPCapi::TextRecord* relativeFolder(RPCapi::TextRecord* out) override;  // ".\"
  void operation6() override {}
  void operation9(void* unread, int32_t* a, int64_t* b, int64_t* c, int64_t* d) override;  // 0s
  bool operation10() override { return false; }

 private:
  void* mModule = nullptr;      // the library, null when not loaded
  RPCapi::API* mApi = nullptr;  // the API object, null when there is none
};

// "C:\ProgramData\SketchUp\SketchUp <year>\SketchUp\Plugins\ArchVisionPlugin\RPCapi.dll"
std::string rpcLibraryPath(int year);

}  // namespace ArchVisionPluginSample
