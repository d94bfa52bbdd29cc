// The per-face material ids of a loaded proxy mesh file, read through the SDK's two-step full read
// with a proxy-read record (Tarn::ProxyMeshData) that requests only them.
#pragma once

#include <cstdint>
#include <vector>

namespace Tarn {
class TarnRenderer;
}  // namespace Tarn

namespace pim {

// The most material ids (faces) a proxy may report; a larger count is refused before any buffer
// is allocated.
constexpr uint64_t kMaxProxyMaterialIdCount = uint64_t(1) << 26;

// Prepare (false: refused), a buffer of the reported count, finalize (false: refused); the buffer
// is released on every way out. False also for a count above kMaxProxyMaterialIdCount (the
// buffer is not allocated and the SDK's read state is ended by a finalize whose request was
// withdrawn). The ids are returned as the file holds them.
bool readProxyMaterialIds(Tarn::TarnRenderer& renderer, int64_t pluginId,
                          std::vector<int32_t>& out);

}  // namespace pim
