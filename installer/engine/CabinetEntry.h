// One file entry of the payload's file cabinet, as the engine's payload index keeps it.
#pragma once

#include <cstdint>

// The 608-byte header that precedes each file's data in the cabinet (integers little-endian).
struct CabinetFileHeader {
  static constexpr int kSize = 608;
  static constexpr uint32_t kFileTag = 0x63270010;
  static constexpr uint32_t kEndTag = 0x63270003;

  uint32_t tag = 0;         // kFileTag, or kEndTag at the end of the cabinet
  uint32_t size = 0;        // the file's size in bytes
  uint32_t storedSize = 0;  // data bytes that follow the header
  uint32_t kind = 0;        // 1 for image files, 0 otherwise (not read by the installer)
  uint8_t md5[16] = {};     // MD5 digest of the file's content
  char name[300] = {};      // the file's own name, NUL-terminated
  char alias[276] = {};     // the key under which the script names the file, NUL-terminated
};

struct CabinetEntry {
  int headerOffset = 0;  // offset of the entry's header from the start of the cabinet buffer
  CabinetFileHeader header;
};
