/*
 * Builds a payload in memory by turning each file into a cabinet record plus data and passing both
 * through append, which hides the two formats. In legacy mode append grows a byte vector and each
 * entry is deflated beforehand; in solid mode the raw bytes go to the stripe compressor, which
 * does its work in finish. Entry count and stored-size total gather along the way and reach the
 * outer header only in finish, so that call comes last.
 */
#include "actions/payload/PayloadBuilder.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "actions/payload/SolidChunk.h"
#include "engine/TextCut.h"
#include "tutils/MD5.h"

std::vector<unsigned char> BuiltPayload::bytes() const {
  std::vector<unsigned char> all(header, header + PayloadHeader::kSize);
  if (body) all.insert(all.end(), body.get(), body.get() + bodySize);
  return all;
}

PayloadBuilder::PayloadBuilder(bool legacy, int stripes, int level)
    : legacy_(legacy), level_(level) {
  // Legacy leaves compressor_ null, so append and finish must test legacy_ before they touch it.
  if (legacy_) return;
  compressor_.reset(createSolidCompressor(kSolidTypeZlib));
  // A constructor returns no result, so a refused stripe count is remembered here and reported by
  // the first append.
  compressorReady_ = compressor_ && compressor_->setStripes(stripes, level) == 0;
}

bool PayloadBuilder::append(const void* data, size_t length, std::string* error) {
  cabinetSize_ += length;
  if (legacy_) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    cabinet_.insert(cabinet_.end(), p, p + length);
    return true;
  }
  if (!compressorReady_) {
    *error = "the stripe count must be 1 to 256";
    return false;
  }
  // The length is tested before the cast, which could otherwise turn a large value negative.
  if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
      compressor_->addData(data, static_cast<int32_t>(length)) != 0) {
    *error = "the cabinet would pass the largest size a stream holds (1 GiB)";
    return false;
  }
  return true;
}

bool PayloadBuilder::addEntry(const std::string& alias, const std::string& name,
                              const unsigned char* data, size_t size, uint32_t kind,
                              std::string* error) {
  if (size >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    *error = "a file of 2 GiB or more cannot be packed: " + alias;
    return false;
  }
  std::vector<unsigned char> compressed;
  if (legacy_) {
    // length goes in as the buffer's capacity and comes back as the bytes written, hence the
    // second resize.
    uLongf length = compressBound(static_cast<uLong>(size));
    compressed.resize(length);
    if (compress2(compressed.data(), &length, data, static_cast<uLong>(size), level_) != Z_OK) {
      *error = "cannot compress " + alias;
      return false;
    }
    compressed.resize(length);
  }
  CabinetFileHeader header;
  header.tag = CabinetFileHeader::kFileTag;
  header.size = static_cast<uint32_t>(size);
  // Equal sizes in solid mode let payloadBytesByAlias hand out the entry in place, without a copy.
  header.storedSize = static_cast<uint32_t>(legacy_ ? compressed.size() : size);
  header.kind = kind;
  // The digest covers the uncompressed bytes in both formats.
  TUtils::md5Digest(data, static_cast<uint32_t>(size), header.md5);
  copyCut(header.name, name.c_str(), sizeof header.name);
  copyCut(header.alias, alias.c_str(), sizeof header.alias);
  unsigned char record[CabinetFileHeader::kSize];
  storeCabinetFileHeader(record, header);
  if (!append(record, sizeof record, error)) return false;
  if (!append(legacy_ ? compressed.data() : data, header.storedSize, error)) return false;
  dataTotal_ += header.storedSize;
  ++outer_.entryCount;
  return true;
}

bool PayloadBuilder::finish(BuiltPayload* payload, std::string* error) {
  CabinetFileHeader end;
  end.tag = CabinetFileHeader::kEndTag;
  unsigned char record[CabinetFileHeader::kSize];
  storeCabinetFileHeader(record, end);
  // The end record counts towards cabinetSize_ but not dataTotal_: one solid entry of 10 bytes
  // gives 608 + 10 + 608 = 1226 and 10.
  if (!append(record, sizeof record, error)) return false;
  outer_.dataTotal = static_cast<uint32_t>(dataTotal_);
  storePayloadHeader(payload->header, outer_);
  payload->cabinetSize = cabinetSize_;
  if (legacy_) {
    payload->body.reset(new unsigned char[cabinet_.size()]);
    std::memcpy(payload->body.get(), cabinet_.data(), cabinet_.size());
    payload->bodySize = cabinet_.size();
    cabinet_.clear();
    return true;
  }
  std::unique_ptr<unsigned char[]> stream;
  int32_t streamSize = 0;
  int32_t blobSize = 0;
  const int result = compressor_->compress(&stream, &streamSize, &blobSize);
  if (result != 0) {
    *error = "compressing the cabinet failed (" + std::to_string(result) + ")";
    return false;
  }
  payload->body = std::move(stream);
  payload->bodySize = static_cast<size_t>(streamSize);
  return true;
}
