// Fuzzer of the action-log reader: any bytes, read line by line and parsed into records, must give
// records whose texts lie within their line, never a crash or a read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "actions/logs/ActionLogReader.h"
#include "plat/FileHandle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::FileHandle file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
  if (!file) return 0;
  size_t total = 0;
  for (std::string line; readActionLogLine(file.get(), &line);) {
    const ActionLogRecord record = parseActionLogRecord(line);
    total += record.path.size() + record.rest.size() + record.root.size() + record.keyPath.size() +
             record.valueName.size();
    if (record.path.size() > line.size() || record.rest.size() > line.size()) __builtin_trap();
  }
  volatile size_t sink = total;
  (void)sink;
  return 0;
}
