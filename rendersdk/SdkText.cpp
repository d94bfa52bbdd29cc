/*
 * Gives SDK-allocated blocks back through the SDK's own free function, even when copying a text
 * throws.
 */
#include "rendersdk/SdkText.h"

#include "rendersdk/TarnSdkApi.h"

namespace Tarn {

void SdkMemoryDeleter::operator()(void* block) const {
  if (block) TarnSdkApi.C_memory_free(block);
}

std::string takeSdkText(char* text) {
  SdkBuffer<char> owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace Tarn
