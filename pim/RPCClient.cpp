/*
 * Connects the plug-in to the RPC library: the constructor loads it, looks up its entry and asks
 * for the API object, and the overrides answer the library's questions about its client. After
 * construction the module handle and the API object are either both set or both null.
 */
#include "pim/RPCClient.h"

#include "pim/HostYear.h"

#include "plat/DynLib.h"

namespace ArchVisionPluginSample {

namespace {

constexpr const char* kClientName = "ArchVisionPluginSample";
constexpr const char* kContentFolder = "C:\\RPC";
constexpr const char* kRelativeFolder = ".\\";

}  // namespace

std::string rpcLibraryPath(int year) {
  return "C:\\ProgramData\\SketchUp\\SketchUp " + std::to_string(year) +
         "\\SketchUp\\Plugins\\ArchVisionPlugin\\RPCapi.dll";
}

RPCClient::RPCClient() {
  mModule = plat::loadLibrary(rpcLibraryPath(pim::hostYear()));
  if (!mModule) return;
  auto entry = reinterpret_cast<RPCgetAPIFunction>(plat::getSymbol(mModule, kRPCgetAPIName));
  if (entry) mApi = entry(0);
  if (mApi) {
    // The library receives this object's address, so the client must stay where it is; copying is
    // deleted for that.
    mApi->setClient(this);
    return;
  }
  // Nothing of the library can be used without its API object.
  plat::freeLibrary(mModule);
  mModule = nullptr;
}

RPCClient::~RPCClient() {
  // The API object goes first, because the library it came from must still be loaded while it is
  // destroyed.
  delete mApi;
  plat::freeLibrary(mModule);
}

RPCapi::TextRecord* RPCClient::name(RPCapi::TextRecord* out) {
  if (out) *out = RPCapi::TextRecord{kClientName, 1};
  return out;
}

RPCapi::TextRecord* RPCClient::contentFolder(int* flag) {
  static RPCapi::TextRecord folder{kContentFolder, 1};  // kept for the life of the process
  if (flag) *flag = 1;
  return &folder;
}

RPCapi::TextRecord* RPCClient::relativeFolder(RPCapi::TextRecord* out) {
  if (out) *out = RPCapi::TextRecord{kRelativeFolder, 1};
  return out;
}

void RPCClient::operation9(void*, int32_t* a, int64_t* b, int64_t* c, int64_t* d) {
  if (a) *a = 0;
  if (b) *b = 0;
  if (c) *c = 0;
  if (d) *d = 0;
}

}  // namespace ArchVisionPluginSample
