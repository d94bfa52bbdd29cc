/*
 * Converts the outer payload header and the cabinet records between structs and fixed byte
 * offsets, one little-endian word at a time, so neither struct padding nor the host's byte order
 * reaches the format. Each load mirrors its store, and callers provide buffers of the full kSize.
 */
#include "actions/payload/PayloadHeader.h"

#include <cstring>

#include "actions/payload/SolidChunk.h"

void storePayloadHeader(unsigned char* p, const PayloadHeader& header) {
  std::memset(p, 0, PayloadHeader::kSize);
  storeLe32(p, header.magic1);
  storeLe32(p + 4, header.magic2);
  storeLe32(p + 8, header.magic3);
  storeLe32(p + 12, header.dataTotal);
  storeLe32(p + 16, header.dataTotal);
  storeLe32(p + 20, header.entryCount);
}

PayloadHeader loadPayloadHeader(const unsigned char* p) {
  PayloadHeader header;
  header.magic1 = loadLe32(p);
  header.magic2 = loadLe32(p + 4);
  header.magic3 = loadLe32(p + 8);
  header.dataTotal = loadLe32(p + 12);
  // Skips the second copy of dataTotal at offset 16.
  header.entryCount = loadLe32(p + 20);
  return header;
}

CabinetFileHeader loadCabinetFileHeader(const unsigned char* p) {
  CabinetFileHeader header;
  header.tag = loadLe32(p);
  header.size = loadLe32(p + 4);
  header.storedSize = loadLe32(p + 8);
  header.kind = loadLe32(p + 12);
  std::memcpy(header.md5, p + 16, sizeof header.md5);
  std::memcpy(header.name, p + 32, sizeof header.name);
  std::memcpy(header.alias, p + 332, sizeof header.alias);
  // A name that fills its whole field loses its last character here.
  header.name[sizeof header.name - 1] = '\0';
  header.alias[sizeof header.alias - 1] = '\0';
  return header;
}

void storeCabinetFileHeader(unsigned char* p, const CabinetFileHeader& header) {
  // Clearing first gives any byte that no field below covers a fixed value.
  std::memset(p, 0, CabinetFileHeader::kSize);
  storeLe32(p, header.tag);
  storeLe32(p + 4, header.size);
  storeLe32(p + 8, header.storedSize);
  storeLe32(p + 12, header.kind);
  std::memcpy(p + 16, header.md5, sizeof header.md5);
  std::memcpy(p + 32, header.name, sizeof header.name);
  std::memcpy(p + 332, header.alias, sizeof header.alias);
}
