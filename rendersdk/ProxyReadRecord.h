// The record that the SDK's full proxy read fills (Tarn_TarnRenderer_readProxyFullPrepare and
// Tarn_TarnRenderer_readProxyFullFinalize): the proxy's data arrays with their counts, nine buffer
// descriptors and the read flags. The layout is the SDK's; only the flags are the caller's.
#pragma once

#include <cstdint>

namespace Tarn {

struct ProxyBufferDescriptor {
  void* data;
  int64_t count;
};

struct ProxyReadRecord {
  static constexpr int kArrayCount = 8;
  static constexpr int kBufferCount = 9;

  const void* arrays[kArrayCount];
  int64_t counts[kArrayCount];
  ProxyBufferDescriptor buffers[kBufferCount];
  uint32_t readFlags;

  // Every field zero or null, then the flags stored.
  explicit ProxyReadRecord(uint32_t flags) : arrays{}, counts{}, buffers{}, readFlags(flags) {}
};

}  // namespace Tarn
