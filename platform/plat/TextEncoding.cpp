#include "plat/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// An iconv descriptor, closed with its owner.
class Converter {
 public:
  explicit Converter(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool decodeText(std::string_view encoding, std::string_view bytes, std::string* utf8) {
  if (encoding.empty() || !utf8) return false;
  Converter converter{std::string(encoding)};
  if (!converter.ok()) return false;
  std::string out;
  out.resize(bytes.size() + bytes.size() / 2 + 16);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  size_t written = 0;
  while (inLeft > 0) {
    char* outPtr = &out[written];
    size_t outLeft = out.size() - written;
    const size_t r = iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ, or EINVAL for a sequence cut short by the end: the byte stands as U+FFFD, and the
    // conversion starts afresh at the next one.
    if (out.size() - written < sizeof kReplacement) out.resize(out.size() * 2);
    out.replace(written, sizeof kReplacement - 1, kReplacement);
    written += sizeof kReplacement - 1;
    ++in;
    --inLeft;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful encoding may write its closing sequence last.
  for (;;) {
    char* outPtr = &out[written];
    size_t outLeft = out.size() - written;
    const size_t r = iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft);
    written = out.size() - outLeft;
    if (r != static_cast<size_t>(-1) || errno != E2BIG) break;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  utf8->swap(out);
  return true;
}

}  // namespace plat
