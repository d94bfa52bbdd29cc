// Ownership of what the SDK allocates for a caller: every buffer, text or id array goes back
// through C_memory_free on every path.
#pragma once

#include <memory>
#include <string>

namespace Tarn {

struct SdkMemoryDeleter {
  void operator()(void* block) const;
};

// Holds an SDK-allocated block until it goes out of scope.
template <typename T>
using SdkBuffer = std::unique_ptr<T, SdkMemoryDeleter>;

// A copy of an SDK-allocated text ("" for null); the text is freed.
std::string takeSdkText(char* text);

}  // namespace Tarn
