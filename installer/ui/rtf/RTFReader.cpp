#include "ui/rtf/RTFReader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ui/rtf/RichTextCallback.h"
#include "ui/rtf/RtfText.h"

namespace {

// Destinations that hold no body text: a group that begins with one of these words is skipped
// whole, as is every group that begins with "\*".
const char* const kSkippedDestinations[] = {
    "fonttbl",
    "colortbl",
    "stylesheet",
    "info",
    "pict",
    "nonshppict",
    "object",
    "objdata",
    "filetbl",
    "listtable",
    "listoverridetable",
    "revtbl",
    "rsidtbl",
    "xmlnstbl",
    "generator",
    "themedata",
    "datastore",
    "colorschememapping",
    "latentstyles",
    "fldinst",
    "bkmkstart",
    "bkmkend",
    "pgdsctbl",
    "pn",
    // Page headers, footers and footnotes: text of the printed page, not of the body.
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "footnote",
};

const char kAnsiBold[] = "\033[1m";
const char kAnsiUnderline[] = "\033[4m";
const char kAnsiReset[] = "\033[0m";

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool startsWith(const char* word, const char* prefix) {
  return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The decimal number at the start of text (an optional '-' and digits), clamped to the int range;
// false when there is none.
bool leadingNumber(const char* text, long* value) {
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (v < 100000000L) v = v * 10 + (*p - '0');
  }
  *value = negative ? -v : v;
  return true;
}

// True for "u" followed by a number and nothing else (a Unicode character).
bool isUnicodeWord(const char* word, long* value) {
  if (word[0] != 'u') return false;
  const char* p = word + 1;
  if (!leadingNumber(p, value)) return false;
  if (*p == '-') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == '\0';
}

bool isSkippedDestination(const char* word) {
  for (const char* name : kSkippedDestinations) {
    if (std::strcmp(word, name) == 0) return true;
  }
  return false;
}

}  // namespace

RTFReader::RTFReader() = default;
RTFReader::~RTFReader() = default;

void RTFReader::appendChar(char c) {
  if (skipping()) return;
  output_ += c;
  if (callback_) {
    const char text[2] = {c, '\0'};
    callback_->addText(text);
  }
}

void RTFReader::appendText(const char* format, ...) {
  if (skipping()) return;
  char text[kMaxAppendedText + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  output_ += text;
  if (callback_) callback_->addText(text);
}

void RTFReader::appendBytes(const std::string& bytes) {
  if (skipping() || bytes.empty()) return;
  output_ += bytes;
  if (callback_) callback_->addText(bytes.c_str());
}

void RTFReader::unicodeCharacter(long value) {
  unsigned c = static_cast<unsigned>(value < 0 ? value + 65536 : value) & 0xFFFF;
  if (c >= 0xD800 && c <= 0xDBFF) {
    highSurrogate_ = c;
    return;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (!highSurrogate_) return;
    c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
  }
  highSurrogate_ = 0;
  appendBytes(utf8FromCodePoint(c));
}

// The list of the word texts in their order; the first match decides, except that the alignment
// words and "li" let the testing go on.
bool RTFReader::controlWord(const char* word, bool ansi) {
  if (startsWith(word, "tab")) {
    appendChar('\t');
    return true;
  }
  if (startsWith(word, "endash")) {
    appendText("-");
    return true;
  }
  if (startsWith(word, "pard")) {
    if (callback_) callback_->resetFormatting();
    return true;
  }
  if (startsWith(word, "par")) {
    if (callback_) callback_->endParagraph();
    if (!skipping()) output_ += '\n';
    return true;
  }
  if (callback_) {
    if (startsWith(word, "qc")) callback_->setAlignment(1);
    if (startsWith(word, "ql")) callback_->setAlignment(0);
    if (startsWith(word, "qr")) callback_->setAlignment(2);
    if (startsWith(word, "qj")) callback_->setAlignment(3);
  }
  struct Style {
    const char* text;
    int kind;
    bool on;
    const char* code;
  };
  static const Style kStyles[] = {
      {"b0", 0, false, kAnsiReset},     {"b", 0, true, kAnsiBold},
      {"i0", 1, false, kAnsiReset},     {"i", 1, true, kAnsiBold},
      {"ulnone", 2, false, kAnsiReset}, {"ul", 2, true, kAnsiUnderline},
  };
  for (const Style& style : kStyles) {
    if (!startsWith(word, style.text)) continue;
    if (ansi) {
      appendText("%s", style.code);
    } else if (callback_) {
      callback_->setStyle(style.kind, style.on);
    }
    return true;
  }
  if (startsWith(word, "line")) {
    // A line break: like "par", so that the words on both sides stay apart.
    if (callback_) callback_->endParagraph();
    if (!skipping()) output_ += '\n';
    return true;
  }
  if (startsWith(word, "li")) {
    long twips = 0;
    if (!leadingNumber(word + 2, &twips)) twips = 0;
    if (callback_) {
      callback_->setLeftIndent(static_cast<int>(static_cast<double>(twips) / 20 / 72 * 25.4 * 10));
    }
  }
  if (startsWith(word, "rquote")) {
    appendChar('\'');
    return true;
  }
  if (startsWith(word, "ldblquote") || startsWith(word, "rdblquote")) {
    appendChar('"');
    return true;
  }
  if (startsWith(word, "restorenormaltextmode")) {
    if (ansi) {
      appendText("%s", kAnsiReset);
    } else if (callback_) {
      callback_->resetFormatting();
    }
  }
  return true;
}

size_t RTFReader::escape(size_t i, bool ansi, bool* failed) {
  if (i >= length_) return i;
  const char c = text_[i];
  Group* group = groups_.empty() ? nullptr : &groups_.back();
  const bool fresh = group && group->fresh;
  if (c != '*' && group) group->fresh = false;

  if (c == '\\' || c == '{' || c == '}') {
    if (fallbackLeft_ > 0) {
      --fallbackLeft_;
    } else {
      appendChar(c);
    }
    return i + 1;
  }
  if (isWordByte(c)) {
    size_t end = i;
    if (c == 'u' && i + 1 < length_ &&
        (text_[i + 1] == '-' || (text_[i + 1] >= '0' && text_[i + 1] <= '9'))) {
      // A Unicode character: the word ends with its number, what follows is text.
      end = i + 2;
      while (end < length_ && text_[end] >= '0' && text_[end] <= '9') ++end;
    } else {
      while (end < length_ && isWordByte(text_[end])) ++end;
    }
    char word[kControlWordBufferSize];
    const size_t kept = end - i < sizeof word - 1 ? end - i : sizeof word - 1;
    std::memcpy(word, text_ + i, kept);
    word[kept] = '\0';
    if (end < length_ && text_[end] == ' ') ++end;

    if (fresh && isSkippedDestination(word)) group->skipped = true;
    if (skipping()) return end;
    long value = 0;
    if (isUnicodeWord(word, &value)) {
      // A second \u while the fallback of the first is still pending ends that fallback.
      unicodeCharacter(value);
      fallbackLeft_ = group ? group->unicodeSkip : 1;
      return end;
    }
    if (startsWith(word, "uc") && leadingNumber(word + 2, &value)) {
      const int skip = value < 0 ? 0 : value > 16 ? 16 : static_cast<int>(value);
      if (group) group->unicodeSkip = skip;
      return end;
    }
    if (fallbackLeft_ > 0) {
      --fallbackLeft_;
      return end;
    }
    if (!controlWord(word, ansi)) *failed = true;
    return end;
  }
  if (c == '\'') {
    // Two hexadecimal digits; a code cut short by the end of the text gives nothing.
    if (i + 2 >= length_) return length_;
    const int code = hexValue(text_[i + 1]) * 16 + hexValue(text_[i + 2]);
    if (fallbackLeft_ > 0) {
      --fallbackLeft_;
    } else if (code == '\t') {
      appendChar('\t');
    } else if (code >= 0x20) {
      const unsigned point = windows1252CodePoint(static_cast<unsigned char>(code));
      if (point) appendBytes(utf8FromCodePoint(point));
    }
    return i + 3;
  }
  if (c == '*') {
    if (fresh) group->skipped = true;
    return i + 1;
  }
  if (c == '~') {
    appendChar(' ');
  } else if (c == '_') {
    appendChar('-');
  }
  return i + 1;
}

const char* RTFReader::convert(const char* rtf, int mode, int width) {
  if (!rtf) return nullptr;
  const bool ansi = mode == 0;
  text_ = rtf;
  length_ = std::strlen(rtf);
  depth_ = 0;
  groups_.clear();
  fallbackLeft_ = 0;
  highSurrogate_ = 0;
  try {
    output_.clear();
    output_.reserve(static_cast<size_t>(static_cast<double>(length_) * 1.1) + 1000);
    for (size_t i = 0; i < length_;) {
      const char c = text_[i];
      if (c == '\r' || c == '\t' || c == '\n') {
        ++i;
      } else if (c == '{') {
        if (++depth_ > kMaxRtfDepth) return nullptr;
        Group group;
        if (!groups_.empty()) {
          group.skipped = groups_.back().skipped;
          group.unicodeSkip = groups_.back().unicodeSkip;
          groups_.back().fresh = false;
        }
        groups_.push_back(group);
        fallbackLeft_ = 0;
        ++i;
      } else if (c == '}') {
        if (--depth_ < 0) return nullptr;
        if (!groups_.empty()) groups_.pop_back();
        fallbackLeft_ = 0;
        ++i;
      } else if (c == '\\') {
        bool failed = false;
        i = escape(i + 1, ansi, &failed);
        if (failed) return nullptr;
      } else {
        if (!groups_.empty()) groups_.back().fresh = false;
        if (fallbackLeft_ > 0) {
          --fallbackLeft_;
        } else {
          appendChar(c);
        }
        ++i;
      }
    }
    if (depth_ != 0) return nullptr;
    controlWord("restorenormaltextmode", ansi);
    if (callback_) callback_->finish();
    output_ = rtfBytesToUtf8(output_);
    if (width >= 1) rewrap(width);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return output_.c_str();
}
