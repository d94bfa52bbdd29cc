// The record that the SDK's full proxy read fills (Tarn_TarnRenderer_readProxyFullPrepare and
// Tarn_TarnRenderer_readProxyFullFinalize): 1760 bytes laid out by the SDK (TarnSdkProxyData). The
// caller zeroes it and sets the request flags (bytes 8-15); for the per-face material ids
// (kTarnSdkProxyMaterialIds) the prepare step writes their count at bytes 88-95 and the caller puts
// the address of a buffer of that many 32-bit integers at bytes 80-87 before the finalize step.
#pragma once

#include "tarnsdk/TarnSdkTypes.h"

#include <cstdint>

namespace Tarn {

struct ProxyMeshData : TarnSdkProxyData {
  // Every byte zero, then the request flags stored.
  explicit ProxyMeshData(uint64_t flags) : TarnSdkProxyData{} { requestFlags = flags; }
};

static_assert(sizeof(ProxyMeshData) == 1760, "the SDK's record, nothing added");

}  // namespace Tarn
