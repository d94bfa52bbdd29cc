// Windows code pages: the characters of the bytes of a single-byte code page (the ANSI code pages
// 874 and 1250 to 1258 among them, the OEM ones 437 and 850, Mac Roman 10000) or a double-byte one
// (932, 936, 949, 950), as MultiByteToWideChar and IsDBCSLeadByteEx read them.
//
// A code page is found by its number (CodePage::find, which takes a lock); each is read once per
// process and kept (Linux: through the C library's iconv, "CP<number>"), so the answers of a code
// page found take no lock and make no call into the C library. Numbers that are no code page of
// the machine (0 and numbers above 65535 among them: code page identifiers are 16-bit), and code
// pages that are neither single- nor double-byte with ASCII below 0x80 (UTF-7, UTF-8, UTF-16, the
// ISO-2022 and EBCDIC families...) give null.
//
// Characters are Unicode code points; 0 stands for "no character": a byte (or pair) the code page
// leaves undefined, a lead byte without its trail byte, a pair whose trail byte does not belong to
// the lead byte. Bytes below 0x80 are ASCII in every code page found.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class CodePage {
 public:
  // The code page of the number; null when the machine has none such (see above). Thread-safe.
  static const CodePage* find(unsigned number);

  unsigned number() const { return number_; }
  // True for a double-byte code page, whose lead bytes begin a pair.
  bool doubleByte() const { return !rows_.empty(); }
  // IsDBCSLeadByteEx: the byte begins a pair (never in a single-byte code page).
  bool isLeadByte(unsigned char byte) const { return lead_[byte] != 0; }
  // The character of a single byte; 0 for a lead byte and for an undefined byte.
  char32_t character(unsigned char byte) const { return single_[byte]; }
  // The character of a lead byte and its trail byte; 0 when the pair is none (also when lead is
  // no lead byte).
  char32_t character(unsigned char lead, unsigned char trail) const;

  // Built by find only.
  explicit CodePage(unsigned number) : number_(number) {}

 private:
  friend struct CodePageReader;
  unsigned number_;
  std::array<char32_t, 256> single_{};
  // For each lead byte, 1 + the index of its row in rows_; 0 for the other bytes.
  std::array<uint16_t, 256> lead_{};
  std::vector<std::array<char32_t, 256>> rows_;
};

}  // namespace plat
