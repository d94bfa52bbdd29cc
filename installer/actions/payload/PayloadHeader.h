// The payload appended to the installer: a 64-byte PayloadHeader, then the file cabinet, either as
// a "SolidHD" stripe stream (SolidChunk.h) or, when the bytes after the header are no stream the
// reader accepts, as a legacy cabinet whose every entry is one zlib stream.
//
// The cabinet is a sequence of 608-byte CabinetFileHeader records (engine/CabinetEntry.h), each
// followed by its stored-size data bytes, closed by one header with the end tag and all other bytes
// zero. Integers are 32-bit little-endian.
#pragma once

#include <cstdint>

#include "engine/CabinetEntry.h"

struct PayloadHeader {
  static constexpr int kSize = 64;
  static constexpr uint32_t kMagic1 = 0x63276327u;
  static constexpr uint32_t kMagic2 = 0x75092612u;
  static constexpr uint32_t kMagic3 = 0x78011813u;

  uint32_t magic1 = kMagic1;
  uint32_t magic2 = kMagic2;
  uint32_t magic3 = kMagic3;
  uint32_t dataTotal = 0;   // sum of the stored sizes of all entries (written twice, never read)
  uint32_t entryCount = 0;  // number of file entries (never read)
};

// The 64 header bytes at p (the reserved bytes 24 to 63 zero) and back.
void storePayloadHeader(unsigned char* p, const PayloadHeader& header);
PayloadHeader loadPayloadHeader(const unsigned char* p);

// A cabinet header from its 608 bytes at p; the name and alias are cut to end in a NUL within
// their fields, so that they can be read as C texts. And the 608 bytes of a header.
CabinetFileHeader loadCabinetFileHeader(const unsigned char* p);
void storeCabinetFileHeader(unsigned char* p, const CabinetFileHeader& header);

// Results of Installer::loadPayload.
const int kPayloadLogOpenFailed = -1;  // action-log mode: the log cannot be opened
const int kPayloadOpenFailed = -2;     // the payload file cannot be opened
const int kPayloadSeekFailed = -3;     // seeking to the offset fails
const int kPayloadReadFailed = -4;     // reading fails, ends early, or gives fewer than 64 bytes
const int kPayloadBadMagic1 = -5;
const int kPayloadBadMagic2 = -6;
const int kPayloadBadMagic3 = -7;
const int kPayloadBadTag = -8;     // a cabinet header with neither the file nor the end tag
const int kPayloadNoEnd = -9;      // the walk reaches the end of the cabinet without end header
const int kPayloadNoMemory = -10;  // the payload cannot be allocated (or is 2 GiB or more)
