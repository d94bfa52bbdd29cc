// The library's entry. Each call reads the description file again and answers a new API object
// over what it read (null when the description says "api": false).
#include "rpc/RPCapi.h"
#include "rpc/RpcObjects.h"

#ifndef RPCAPI_WITHOUT_ENTRY
extern "C" RPCapi::API* RPCgetAPI(int) {
  auto library = std::make_shared<const rpcstandin::Library>(rpcstandin::loadLibraryContent());
  if (!library->api) return nullptr;
  return new rpcstandin::ContentApi(std::move(library));
}
#endif
