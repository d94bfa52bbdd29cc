#include "plat/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

namespace plat {

namespace {

// Code points a code page can give; iconv's UTF-32 output is checked against it.
constexpr char32_t kLastCodePoint = 0x10FFFF;
// Code page identifiers are 16-bit.
constexpr unsigned kLastCodePageNumber = 0xFFFF;

// The C library's name of a code page: "CP<number>", but for the code pages it knows by another
// name only.
std::string iconvName(unsigned number) {
  struct Named {
    unsigned number;
    const char* name;
  };
  static const Named kNamed[] = {{10000, "MACINTOSH"}};
  for (const Named& n : kNamed) {
    if (n.number == number) return n.name;
  }
  return "CP" + std::to_string(number);
}

// One iconv descriptor from the code page to UTF-32 (host byte order); closed with its owner.
class Decoder {
 public:
  explicit Decoder(unsigned number) : cd_(iconv_open("UTF-32LE", iconvName(number).c_str())) {}
  ~Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum class Result { kCharacter, kIncomplete, kInvalid };
  // Decodes the bytes as one character: kCharacter (with *out) when all of them make exactly one
  // code point, kIncomplete when they are the start of a longer sequence, kInvalid otherwise.
  Result decode(const unsigned char* bytes, size_t count, char32_t* out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), static_cast<char>(count > 1 ? bytes[1] : 0)};
    unsigned char utf32[16] = {};
    char* inPtr = in;
    size_t inLeft = count;
    char* outPtr = reinterpret_cast<char*>(utf32);
    size_t outLeft = sizeof utf32;
    const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == static_cast<size_t>(-1))
      return errno == EINVAL ? Result::kIncomplete : Result::kInvalid;
    // Code pages with combining marks (1255, 1258) hold a letter back until they see whether a
    // mark follows; the end of the input gives it.
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      return Result::kInvalid;
    }
    if (inLeft != 0 || sizeof utf32 - outLeft != 4) return Result::kInvalid;
    const char32_t c = static_cast<char32_t>(utf32[0] | utf32[1] << 8 | utf32[2] << 16 |
                                             static_cast<unsigned>(utf32[3]) << 24);
    if (c == 0 && bytes[0] != 0) return Result::kInvalid;
    if (c > kLastCodePoint || (c >= 0xD800 && c <= 0xDFFF)) return Result::kInvalid;
    *out = c;
    return Result::kCharacter;
  }

 private:
  iconv_t cd_;
};

}  // namespace

// Reads a code page byte by byte: a byte that makes a character is one, a byte that starts a
// longer sequence is a lead byte, whose row is read pair by pair. A code page whose ASCII bytes
// are not ASCII (EBCDIC, UTF-16...) or whose sequences run longer than two bytes is refused.
struct CodePageReader {
  static std::unique_ptr<CodePage> read(unsigned number) {
    Decoder decoder(number);
    if (!decoder.ok()) return nullptr;
    auto page = std::make_unique<CodePage>(number);
    for (unsigned b = 0; b < 256; ++b) {
      const unsigned char byte = static_cast<unsigned char>(b);
      char32_t c = 0;
      const Decoder::Result r = decoder.decode(&byte, 1, &c);
      if (b < 0x80 && (r != Decoder::Result::kCharacter || c != b)) return nullptr;
      if (r == Decoder::Result::kCharacter) {
        page->single_[b] = c;
      } else if (r == Decoder::Result::kIncomplete) {
        page->rows_.emplace_back();
        page->lead_[b] = static_cast<uint16_t>(page->rows_.size());
        std::array<char32_t, 256>& row = page->rows_.back();
        for (unsigned t = 0; t < 256; ++t) {
          const unsigned char pair[2] = {byte, static_cast<unsigned char>(t)};
          char32_t pc = 0;
          const Decoder::Result pr = decoder.decode(pair, 2, &pc);
          if (pr == Decoder::Result::kIncomplete) return nullptr;  // three bytes or more
          row[t] = pr == Decoder::Result::kCharacter ? pc : 0;
        }
      }
    }
    return page;
  }
};

char32_t CodePage::character(unsigned char lead, unsigned char trail) const {
  const unsigned row = lead_[lead];
  return row == 0 ? 0 : rows_[row - 1][trail];
}

const CodePage* CodePage::find(unsigned number) {
  if (number == 0 || number > kLastCodePageNumber) return nullptr;
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<CodePage>> pages;  // null: no such code page
  std::lock_guard<std::mutex> lock(mutex);
  auto it = pages.find(number);
  if (it == pages.end()) it = pages.emplace(number, CodePageReader::read(number)).first;
  return it->second.get();
}

}  // namespace plat
