// Installer::loadPayload: finds and checks the payload, turns it into the in-memory cabinet and
// indexes the cabinet's entries.
//
// The payload is read through a read-only view of the file (or, when the file cannot be mapped,
// with one read into one block). When the bytes after its 64-byte header are a stripe stream, the
// stream is decompressed into a new block that becomes the cabinet (the "solid" cabinet, whose
// entries hold their bytes as they are), and each stripe's pages of the view go back to the system
// as soon as it is inflated, so that the compressed payload and the cabinet are never held whole
// together; otherwise the cabinet is read in place after the header, from a block of its own (the
// legacy cabinet, one zlib stream per entry). The walk of the cabinet (CabinetPacker) stays inside
// the buffer: a header that would pass its end, or an entry whose data would, ends the walk with
// kPayloadNoEnd. It packs each entry's header as it goes (while the stripes are inflated, for the
// solid cabinet), so that the cabinet held is its stored bytes and short headers.
//
// Sizes are 32-bit signed in the format: a payload of 2 GiB or more is refused (kPayloadNoMemory).
// The entries are listed by where their packed headers lie in the cabinet, which they are read
// from; a load in payload mode first releases the previous cabinet with its entries, and after a
// failure neither a cabinet nor an entry is held.
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "actions/payload/CabinetPacker.h"
#include "actions/payload/PayloadHeader.h"
#include "actions/payload/SolidChunk.h"
#include "actions/payload/SolidFactory.h"
#include "engine/Installer.h"
#include "plat/FileHandle.h"
#include "plat/LargeBlock.h"
#include "plat/MappedFile.h"
#include "tutils/FileOpen.h"
#include "tutils/PFileStream.h"

namespace {

// Maps the n bytes of the file from offset (read only): where they begin in the view, or null
// when the file cannot be mapped.
const unsigned char* mapPayload(const char* path, int64_t offset, int64_t n,
                                plat::FileMapping* mapping, plat::MappedView* view) {
  const uint64_t granularity = plat::allocationGranularity();
  const uint64_t start = static_cast<uint64_t>(offset) / granularity * granularity;
  const uint64_t lead = static_cast<uint64_t>(offset) - start;
  if (!mapping->openFile(path, false) ||
      !mapping->createMapping(plat::FileMapping::Protection::ReadOnly) ||
      mapping->mappingSize() < static_cast<uint64_t>(offset + n) ||
      !view->map(*mapping, start, lead + static_cast<uint64_t>(n), false)) {
    return nullptr;
  }
  // The view stays valid without them.
  mapping->closeMapping();
  mapping->closeFile();
  return reinterpret_cast<const unsigned char*>(view->data()) + lead;
}

}  // namespace

int Installer::loadPayload(const char* path, int64_t offset, unsigned mode) {
  modeFlags = mode;
  actionLog.reset();
  if (mode & kModeUninstall) {
    actionLog.reset(path ? TUtils::fopenUtf8(path, "rb") : nullptr);
    actionLogPath = path ? path : "";
    if (!actionLog) {
      logDebug("ERROR: Failed to open the installation log file (%s)", path ? path : "");
      return kPayloadLogOpenFailed;
    }
    return 0;
  }

  payloadPath = path;
  releasePayload();  // the new entries get an index of their own at the first look-up
  payloadSolid = 0;
  PFileStream file;
  if (!path || file.openFile(path, PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ,
                             PFileStream::OPEN_EXISTING_FLAG) != 0) {
    logDebug("ERROR: Failed to open %s for decompressing!", path ? path : "");
    return kPayloadOpenFailed;
  }
  // A negative offset is refused before it takes part in any arithmetic.
  if (offset < 0) return kPayloadSeekFailed;
  const int64_t n = file.size() - offset;

  if (n < 0) {
    logDebug("ERROR: Failed to allocate memory for the compressed cabinet (%s)",
             "the offset lies beyond the end of the file");
    return kPayloadNoMemory;
  }
  if (n > std::numeric_limits<int32_t>::max()) {
    logDebug("ERROR: Failed to allocate memory for the compressed cabinet (%s)",
             "payloads of 2 GiB and more are not supported");
    return kPayloadNoMemory;
  }
  // The payload is read where the system caches the file: no block of its own to fill, and the
  // pages of each stripe go once inflated. A file that cannot be mapped is read into a block.
  plat::FileMapping mapping;
  plat::MappedView view;
  const unsigned char* block =
      n >= PayloadHeader::kSize ? mapPayload(path, offset, n, &mapping, &view) : nullptr;
  const int64_t viewStart = block ? block - reinterpret_cast<const unsigned char*>(view.data()) : 0;
  std::unique_ptr<unsigned char[]> data;
  if (block) {
    logDebug("Mapping the compressed cabinet (%lld B)", static_cast<long long>(n));
    logDebug("Seeking file offset %lld", static_cast<long long>(offset));
    logDebug("Reading compressed cabinet into memory");
  } else {
    logDebug("Allocating memory for the compressed cabinet (%lld B)", static_cast<long long>(n));
    try {
      data.reset(new unsigned char[static_cast<size_t>(n)]);
      plat::adviseLargeBlock(data.get(), static_cast<size_t>(n));
    } catch (const std::bad_alloc& error) {
      logDebug("ERROR: Failed to allocate memory for the compressed cabinet (%s)", error.what());
      return kPayloadNoMemory;
    }
    logDebug("Seeking file offset %lld", static_cast<long long>(offset));
    if (file.seek(offset) != 0) return kPayloadSeekFailed;
    logDebug("Reading compressed cabinet into memory");
    uint32_t got = 0;
    if (file.read(data.get(), static_cast<uint32_t>(n), &got) != 0 || got != n) {
      return kPayloadReadFailed;
    }
    block = data.get();
  }
  file.close();
  if (n < PayloadHeader::kSize) return kPayloadReadFailed;

  logDebug("Checking compressed cabinet version compatibility");
  const PayloadHeader header = loadPayloadHeader(block);
  if (header.magic1 != PayloadHeader::kMagic1) return kPayloadBadMagic1;
  if (header.magic2 != PayloadHeader::kMagic2) return kPayloadBadMagic2;
  if (header.magic3 != PayloadHeader::kMagic3) return kPayloadBadMagic3;

  logDebug("Starting decompression of data ...");
  int64_t p = PayloadHeader::kSize;
  int64_t size = n;
  SolidDecompressorPtr solid;
  if (n - p >= kSolidHeaderSize) solid.reset(createSolidDecompressor(block + p));
  // The entries are listed, and packed, while the cabinet is filled (solid) or once it is there.
  std::unique_ptr<CabinetPacker> packer;
  if (solid) {
    solid->setLog(debugLog);
    if (view.mapped()) {
      // Each stripe's pages go as soon as it is inflated: the compressed payload and the cabinet
      // are not held whole together.
      solid->setStripeDone([&view, viewStart, p](int64_t at, int32_t length) {
        view.discard(static_cast<uint64_t>(viewStart + p + at), static_cast<uint64_t>(length));
      });
    }
    solid->setInflated(
        [this, &packer](unsigned char* cabinet, int64_t total, int64_t at, int32_t length) {
          if (!packer) packer = std::make_unique<CabinetPacker>(cabinet, 0, total, &payloadEntries);
          packer->inflated(at, length);
        });
    payloadSolid = 1;
    std::unique_ptr<unsigned char[]> cabinet;
    int32_t cabinetSize = 0;
    const int result =
        solid->decompress(block + p, static_cast<int32_t>(n - p), &cabinet, &cabinetSize);
    if (result != 0) {
      payloadEntries.clear();  // they would read from the block released on return
      logDebug("ERROR: The solid decompressor failed decompressing the data (%d)!", result);
      return result;
    }
    data = std::move(cabinet);
    size = cabinetSize;
    p = 0;
  } else if (!data) {
    // The legacy cabinet is read in place: it gets a block of its own.
    try {
      data.reset(new unsigned char[static_cast<size_t>(n)]);
    } catch (const std::bad_alloc& error) {
      logDebug("ERROR: Failed to allocate memory for the compressed cabinet (%s)", error.what());
      return kPayloadNoMemory;
    }
    std::memcpy(data.get(), block, static_cast<size_t>(n));
  }

  logDebug("Finished decompression. Initializing file headers ...");
  if (!packer) packer = std::make_unique<CabinetPacker>(data.get(), p, size, &payloadEntries);
  const int walked = packer->finish();
  if (walked != 0) {
    payloadEntries.clear();  // they would read from the block released on return
    return walked;
  }
  payloadData = std::move(data);
  payloadSize = packer->packedSize();
  logDebug("Finished file headers initialization.");
  return 0;
}

void Installer::releasePayload() {
  payloadEntries.clear();
  payloadIndex_.reset();
  payloadData.reset();
  payloadSize = 0;
}
