// Feeds bytes to the proxy file reader as a whole file: every section wanted.
#include "tarnsdk/ProxyFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarnsdk::ProxyHeader header;
  tarnsdk::ProxyMesh mesh;
  tarnsdk::parseProxyBytes(data, size, tarnsdk::kProxyMaterialIds | tarnsdk::kProxyPreview, header,
                           mesh);
  return 0;
}
