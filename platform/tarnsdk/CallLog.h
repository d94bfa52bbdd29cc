// The stand-in SDK's call log: when the environment variable TARNSDK_CALL_LOG names a file, the
// render-control entries append one JSON line per call to it, {"call":"<entry>","args":[...]},
// the entry's name without its "Tarn_TarnRenderer_" or "Tarn_" prefix. Tests read it to see what
// a caller passed. Lines are appended whole under one lock; the file is opened for each line, so
// several processes may share it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnsdk {

// Builds the argument list of one line.
class CallArgs {
 public:
  CallArgs& text(const char* value);  // null: JSON null
  CallArgs& number(double value);
  CallArgs& integer(long long value);
  // Bytes as lower-case hexadecimal digits, two per byte (null: JSON null).
  CallArgs& hex(const void* bytes, size_t count);
  // A JSON text written as it stands.
  CallArgs& raw(std::string_view json);
  const std::string& json() const { return json_; }

 private:
  void comma();
  std::string json_;
};

// Appends the line when the log is enabled.
void logCall(const char* entry, const CallArgs& args = CallArgs());

}  // namespace tarnsdk
