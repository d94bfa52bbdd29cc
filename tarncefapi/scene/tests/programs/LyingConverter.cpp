// A legacy material converter that believes its input: the bytes "LIAR" and a 32-bit little-endian
// length announce a text of that length, which it then claims to have made without writing a
// byte. It counts the calls that hand it a buffer, so that a test sees whether the library made a
// buffer of the announced size.
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

std::atomic<int> fills{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t convertToXML(const char* bytes,
                                                                       int32_t count, char* buffer,
                                                                       int32_t) {
  if (!bytes || count < 8 || std::memcmp(bytes, "LIAR", 4) != 0) return 0;
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i)
    length |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
  if (buffer) fills.fetch_add(1);
  return static_cast<int32_t>(length);
}

extern "C" __attribute__((visibility("default"))) int lyingConverterFills() { return fills.load(); }
