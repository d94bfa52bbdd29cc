// One file entry of the payload's file cabinet, read where its header lies in the cabinet buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The 608-byte header that precedes each file's data in the cabinet (integers little-endian).
struct CabinetFileHeader {
  static constexpr int kSize = 608;
  static constexpr uint32_t kFileTag = 0x63270010;
  static constexpr uint32_t kEndTag = 0x63270003;
  // Where each field lies in the header's bytes.
  static constexpr int kTagAt = 0;
  static constexpr int kSizeAt = 4;
  static constexpr int kStoredSizeAt = 8;
  static constexpr int kKindAt = 12;
  static constexpr int kMd5At = 16;
  static constexpr int kNameAt = 32;
  static constexpr int kAliasAt = 332;

  uint32_t tag = 0;         // kFileTag, or kEndTag at the end of the cabinet
  uint32_t size = 0;        // the file's size in bytes
  uint32_t storedSize = 0;  // data bytes that follow the header
  uint32_t kind = 0;        // 1 for image files, 0 otherwise (not read by the installer)
  uint8_t md5[16] = {};     // MD5 digest of the file's content
  char name[300] = {};      // the file's own name, NUL-terminated
  char alias[276] = {};     // the key under which the script names the file, NUL-terminated
};

// An entry of the cabinet: its header's bytes, where the cabinet holds them. The name and the
// alias end at their first NUL and hold at most one byte less than their fields (the last byte of
// a field counts as its NUL). The cabinet must stay while the entry is read.
//
// A packed header (the loader's in-memory form) keeps the header's first kNameAt bytes as they
// are, then the name and the alias, each with one NUL: no fixed fields of hundreds of bytes per
// file. Its entry reads the same fields.
class CabinetEntry {
 public:
  CabinetEntry(const unsigned char* header, int headerOffset, bool packed = false)
      : header_(header), headerOffset_(headerOffset), packed_(packed) {}

  // Offset of the header from the start of the cabinet buffer.
  int headerOffset() const { return headerOffset_; }
  // Bytes of the header: the file's stored bytes follow it.
  int headerSize() const {
    if (!packed_) return CabinetFileHeader::kSize;
    return aliasAt() + static_cast<int>(alias().size()) + 1;
  }
  uint32_t size() const { return le32(CabinetFileHeader::kSizeAt); }
  uint32_t storedSize() const { return le32(CabinetFileHeader::kStoredSizeAt); }
  // The 16 bytes of the content's MD5 digest.
  const unsigned char* md5() const { return header_ + CabinetFileHeader::kMd5At; }
  std::string_view name() const {
    return text(CabinetFileHeader::kNameAt, sizeof CabinetFileHeader().name);
  }
  std::string_view alias() const { return text(aliasAt(), sizeof CabinetFileHeader().alias); }
  // Where the alias's bytes begin (for fetching them ahead).
  const unsigned char* aliasBytes() const { return header_ + aliasAt(); }
  // Every field of the header, copied.
  CabinetFileHeader header() const;

 private:
  uint32_t le32(int at) const {
    const unsigned char* p = header_ + at;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  int aliasAt() const {
    return packed_ ? CabinetFileHeader::kNameAt + static_cast<int>(name().size()) + 1
                   : CabinetFileHeader::kAliasAt;
  }
  std::string_view text(int at, size_t field) const {
    const char* p = reinterpret_cast<const char*>(header_ + at);
    return std::string_view(p, strnlen(p, field - 1));
  }

  const unsigned char* header_;
  int headerOffset_;
  bool packed_;
};

inline CabinetFileHeader CabinetEntry::header() const {
  CabinetFileHeader copy;
  copy.tag = le32(CabinetFileHeader::kTagAt);
  copy.size = size();
  copy.storedSize = storedSize();
  copy.kind = le32(CabinetFileHeader::kKindAt);
  std::memcpy(copy.md5, md5(), sizeof copy.md5);
  const std::string_view fileName = name();
  const std::string_view fileAlias = alias();
  std::memcpy(copy.name, fileName.data(), fileName.size());
  std::memcpy(copy.alias, fileAlias.data(), fileAlias.size());
  return copy;
}
