#include "CabinetBuilder.h"

#include <fstream>
#include <memory>

namespace {

// A read buffer that grows to the largest file and is never cleared: reading fills it.
struct ReadBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  size_t capacity = 0;
  size_t size = 0;
};

bool readWholeFile(const std::string& path, ReadBuffer* buffer) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  if (static_cast<size_t>(size) > buffer->capacity) {
    buffer->bytes.reset(new unsigned char[static_cast<size_t>(size)]);
    buffer->capacity = static_cast<size_t>(size);
  }
  buffer->size = static_cast<size_t>(size);
  if (size > 0) in.read(reinterpret_cast<char*>(buffer->bytes.get()), size);
  return static_cast<bool>(in);
}

}  // namespace

bool buildPayload(const std::vector<PackEntry>& entries, const PackOptions& options,
                  BuiltPayload* payload, std::string* error) {
  PayloadBuilder builder(options.legacy, options.stripes, options.level);
  ReadBuffer buffer;
  for (const PackEntry& entry : entries) {
    if (!readWholeFile(entry.source, &buffer)) {
      *error = "cannot read " + entry.source;
      return false;
    }
    if (!builder.addEntry(entry.alias, entry.name, buffer.bytes.get(), buffer.size, entry.kind,
                          error)) {
      return false;
    }
  }
  return builder.finish(payload, error);
}
