#include "CabinetBuilder.h"

#include <fstream>

namespace {

bool readWholeFile(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  bytes->resize(static_cast<size_t>(size));
  if (size > 0) in.read(reinterpret_cast<char*>(bytes->data()), size);
  return static_cast<bool>(in);
}

}  // namespace

bool buildPayload(const std::vector<PackEntry>& entries, const PackOptions& options,
                  BuiltPayload* payload, std::string* error) {
  PayloadBuilder builder(options.legacy, options.stripes, options.level);
  std::vector<unsigned char> bytes;
  for (const PackEntry& entry : entries) {
    if (!readWholeFile(entry.source, &bytes)) {
      *error = "cannot read " + entry.source;
      return false;
    }
    if (!builder.addEntry(entry.alias, entry.name, bytes.data(), bytes.size(), entry.kind, error)) {
      return false;
    }
  }
  return builder.finish(payload, error);
}
