/*
 * Turns a list of host files into an installer payload in one of two ways. The in-memory way reads
 * each file whole into one shared buffer and hands it to a builder. The streaming way first
 * measures the files, writes a header from those sizes, and only then lets the stream writer pull
 * the contents through a source object. Both stop at the first failure and leave a message in
 * *error.
 */
#include "CabinetBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "actions/payload/CabinetStreamSource.h"
#include "actions/payload/SolidStreamWriter.h"
#include "tutils/ThreadManager.h"

namespace {

// A read buffer that grows to the largest file and is never cleared: reading fills it.
struct ReadBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  size_t capacity = 0;
  size_t size = 0;
};

// Opening at the end makes tellg give the size. An empty file succeeds with size 0 and no read,
// and bytes stays null if nothing was allocated before.
bool readWholeFile(const std::string& path, ReadBuffer* buffer) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0);
  // Files of 10, 4 and 20 bytes allocate twice: the second reuses the 10 bytes with size 4.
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
    // The next file overwrites this buffer, so the builder must be done with the pointer when
    // addEntry returns.
    if (!builder.addEntry(entry.alias, entry.name, buffer.bytes.get(), buffer.size, entry.kind,
                          error)) {
      return false;
    }
  }
  return builder.finish(payload, error);
}

bool writeSolidPayload(std::FILE* file, const std::vector<PackEntry>& entries,
                       const PackOptions& options, std::string* error) {
  std::vector<CabinetSourceEntry> planned;
  PayloadHeader outer;
  for (const PackEntry& entry : entries) {
    struct stat info;
    if (::stat(entry.source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      *error = "cannot read " + entry.source;
      return false;
    }
    // The largest size accepted is 2147483646 bytes, so the casts to uint32_t below lose nothing.
    if (info.st_size >= std::numeric_limits<int32_t>::max()) {
      *error = "a file of 2 GiB or more cannot be packed: " + entry.alias;
      return false;
    }
    CabinetSourceEntry source;
    source.alias = entry.alias;
    source.name = entry.name;
    source.path = entry.source;
    source.size = static_cast<uint32_t>(info.st_size);
    source.kind = entry.kind;
    planned.push_back(std::move(source));
    outer.dataTotal += static_cast<uint32_t>(info.st_size);
    ++outer.entryCount;
  }
  // The header goes out before any content is read, so its totals rest on the sizes measured
  // above.
  unsigned char header[PayloadHeader::kSize];
  storePayloadHeader(header, outer);
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) {
    *error = "cannot write the payload";
    return false;
  }
  SolidStreamOptions stream;
  stream.stripes = options.stripes;
  stream.level = options.level;
  // A positive count is passed on as given; only the default is capped at kSolidMaxWorkers.
  stream.workers = options.workers > 0 ? options.workers
                                       : std::min(TUtils::defaultThreadCount(), kSolidMaxWorkers);
  // The plan is moved away here, so planned must not be used afterwards.
  CabinetStreamSource source(
      std::move(planned), [](const std::string& path) { return std::fopen(path.c_str(), "rb"); });
  return writeSolidStream(file, source.blobSize(), &source, stream, error);
}
