// Fuzzer of the message reader: any received text gives a message, never a crash, and the message
// the bridge would write for it reads back as the same message.
#include "bridge/Message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TarnCef::Message message = TarnCef::decodeMessage(text);
  if (!(TarnCef::decodeMessage(TarnCef::encodeMessage(message)) == message)) std::abort();
  return 0;
}
