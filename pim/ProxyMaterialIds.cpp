/*
 * Fetches the ids in two SDK calls around one record: prepare reports the count, and finalize
 * fills a buffer of that size, which moves to the output only on success.
 */
#include "pim/ProxyMaterialIds.h"

#include "rendersdk/ProxyReadRecord.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

namespace pim {

bool readProxyMaterialIds(Tarn::TarnRenderer& renderer, int64_t pluginId,
                          std::vector<int32_t>& out) {
  out.clear();
  TarnSdkRenderer* handle = renderer.handle();
  if (!handle) return false;
  Tarn::ProxyMeshData record(kTarnSdkProxyMaterialIds);
  void* state = nullptr;
  if (!TarnSdkApi.Tarn_TarnRenderer_readProxyFullPrepare(handle, pluginId, &record, &state)) {
    return false;
  }
  const uint64_t count = record.materialIdCount;
  if (count > kMaxProxyMaterialIdCount) {
    // The request withdrawn (no flags, no buffer): the SDK ends its read state writing nothing.
    record.requestFlags = 0;
    record.materialIdCount = 0;
    TarnSdkApi.Tarn_TarnRenderer_readProxyFullFinalize(handle, &record, state);
    return false;
  }
  std::vector<int32_t> ids(static_cast<size_t>(count));
  // A zero count passes null but still reaches finalize, which ends the read state that prepare
  // opened.
  record.materialIds = ids.empty() ? nullptr : ids.data();
  const int finished = TarnSdkApi.Tarn_TarnRenderer_readProxyFullFinalize(handle, &record, state);
  // ids is destroyed before record, so the record must not keep the buffer's address.
  record.materialIds = nullptr;
  if (!finished) return false;
  out = std::move(ids);
  return true;
}

}  // namespace pim
