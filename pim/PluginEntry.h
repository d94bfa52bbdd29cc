// ArchVisionPluginSample::PluginEntry: the singleton that owns the module's RPC client. It is made
// when the module file is loaded (the client then loads the RPC content library) and lives for the
// life of the process; the module never destroys it. Its members are exported.
#pragma once

#include "pim/ModuleExport.h"

namespace ArchVisionPluginSample {

class RPCClient;

class PIM_EXPORTED PluginEntry {
 public:
  // The singleton (mPInstance).
  static PluginEntry* Instance();
  // Nothing.
  static void Init();
  // Deletes the singleton when there is one; mPInstance becomes null.
  static void Destroy();
  // The client (never null for the singleton).
  RPCClient* Client();

  static PluginEntry* mPInstance;

 protected:
  // Makes the client.
  PluginEntry();
  // The copy has no client.
  PluginEntry(const PluginEntry& other);
  // Copies nothing; answers the singleton.
  PluginEntry& operator=(const PluginEntry& other);
  // Leaves the client alone (it lives for the life of the process).
  virtual ~PluginEntry();

 private:
  RPCClient* mClient = nullptr;
};

}  // namespace ArchVisionPluginSample
