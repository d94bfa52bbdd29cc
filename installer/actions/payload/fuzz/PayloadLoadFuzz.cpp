// Fuzzer of Installer::loadPayload and the extraction of entries: any payload file must load or
// give one of the loader's codes, and every entry listed must extract or give -1, never a crash, a
// leak or a read outside the file's bytes or the cabinet.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/testing/FakeOsInstaller.h"
#include "plat/FileHandle.h"
#include "plat/Paths.h"

namespace {

// Entries whose recorded size would make the extraction allocate more than this are passed over,
// so that one input does not take the fuzzer's whole memory.
const uint32_t kLargestExtracted = 16u << 20;

const std::string& payloadPath() {
  static const std::string path = "/tmp/payload-load-fuzz-" + std::to_string(::getpid()) + ".bin";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    plat::FileHandle file(std::fopen(payloadPath().c_str(), "wb"));
    if (!file || std::fwrite(data, 1, size, file.get()) != size || !file.close()) return 0;
  }
  FakeOsInstaller engine;
  if (engine.loadPayload(plat::toWindowsPath(payloadPath()).c_str(), 0, kModeBackup) == 0) {
    for (int i = 0; i < engine.payloadEntries.count(); ++i) {
      if (engine.payloadEntries.at(i).header.size > kLargestExtracted) continue;
      TUtils::RefBuffer<unsigned char> buffer;
      int length = 0;
      unsigned char md5[16];
      if (engine.payloadEntryData(i, &length, &buffer, md5) == 0) {
        volatile unsigned char last = buffer.data[length];
        (void)last;
      }
    }
  }
  return 0;
}
