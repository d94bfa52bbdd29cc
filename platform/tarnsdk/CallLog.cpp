/*
 * Builds JSON argument lists piece by piece and appends them as finished lines to a log file. The
 * adders return the object, so chained calls give the argument order. The line is put together
 * before the lock is taken, which then covers just opening and writing.
 */
#include "CallLog.h"

#include "SdkValue.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "plat/FileHandle.h"

namespace tarnsdk {

namespace {
std::mutex g_logLock;
}

void CallArgs::comma() {
  if (!json_.empty()) json_ += ',';
}

CallArgs& CallArgs::text(const char* value) {
  comma();
  if (value) {
    appendJsonString(value, json_);
  } else {
    json_ += "null";
  }
  return *this;
}

CallArgs& CallArgs::number(double value) {
  comma();
  char buffer[64];
  // Nine significant digits are enough to tell any two 32-bit floats apart.
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  json_ += buffer;
  return *this;
}

CallArgs& CallArgs::integer(long long value) {
  comma();
  json_ += std::to_string(value);
  return *this;
}

CallArgs& CallArgs::hex(const void* bytes, size_t count) {
  comma();
  if (!bytes) {
    json_ += "null";
    return *this;
  }
  static const char kDigits[] = "0123456789abcdef";
  json_ += '"';
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) {
    json_ += kDigits[p[i] >> 4];
    json_ += kDigits[p[i] & 15];
  }
  json_ += '"';
  return *this;
}

CallArgs& CallArgs::raw(std::string_view json) {
  comma();
  json_ += json;
  return *this;
}

void logCall(const char* entry, const CallArgs& args) {
  const char* path = std::getenv("TARNSDK_CALL_LOG");
  // Read afresh on each call, so the log can be turned on or off while the process runs.
  if (!path || !*path) return;
  std::string line = "{\"call\":";
  appendJsonString(entry, line);
  line += ",\"args\":[" + args.json() + "]}\n";
  std::lock_guard<std::mutex> guard(g_logLock);
  if (plat::FileHandle f{std::fopen(path, "ab")}) std::fwrite(line.data(), 1, line.size(), f.get());
}

}  // namespace tarnsdk
