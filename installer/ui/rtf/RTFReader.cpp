#include "ui/rtf/RTFReader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ui/rtf/RichTextCallback.h"
#include "ui/rtf/RtfDestinations.h"
#include "ui/rtf/RtfText.h"

namespace {

const char kAnsiBold[] = "\033[1m";
const char kAnsiUnderline[] = "\033[4m";
const char kAnsiReset[] = "\033[0m";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

constexpr int kStyleKinds = 3;  // bold, italic, underline

const char* ansiCode(int kind) { return kind == 2 ? kAnsiUnderline : kAnsiBold; }

}  // namespace

RTFReader::RTFReader() = default;
RTFReader::~RTFReader() = default;

void RTFReader::appendChar(char c) {
  if (skipping()) return;
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80 && isDroppedControl(byte)) return;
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

void RTFReader::appendCodePoint(unsigned c) {
  if (c == '\t') {
    appendChar('\t');
  } else if (c != 0 && !isDroppedControl(c)) {
    appendBytes(utf8FromCodePoint(c));
  }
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
  appendCodePoint(c);
}

void RTFReader::appendAnsiStyles(unsigned styles) {
  for (int kind = 0; kind < kStyleKinds; ++kind) {
    if (styles & (1u << kind)) appendText("%s", ansiCode(kind));
  }
}

// Mode 0 writes the word's code: "on" its style's code, "off" the reset of every style. Other
// modes tell the sink.
void RTFReader::setStyle(int kind, bool on) {
  const unsigned bit = 1u << kind;
  if (ansi_) {
    appendText("%s", on ? ansiCode(kind) : kAnsiReset);
    ansiStyles_ = on ? ansiStyles_ | bit : 0;
    return;
  }
  formatting_.styles = on ? formatting_.styles | bit : formatting_.styles & ~bit;
  if (callback_) callback_->setStyle(kind, on);
}

void RTFReader::restoreFormatting(const Group& group) {
  if (ansi_) {
    if (ansiStyles_ != group.savedAnsi) {
      unsigned shown = ansiStyles_;
      if (shown & ~group.savedAnsi) {
        appendText("%s", kAnsiReset);
        shown = 0;
      }
      appendAnsiStyles(group.savedAnsi & ~shown);
      ansiStyles_ = group.savedAnsi;
    }
  } else {
    for (int kind = 0; kind < kStyleKinds; ++kind) {
      const unsigned bit = 1u << kind;
      if ((formatting_.styles & bit) != (group.saved.styles & bit) && callback_) {
        callback_->setStyle(kind, (group.saved.styles & bit) != 0);
      }
    }
  }
  if (callback_ && formatting_.alignment != group.saved.alignment) {
    callback_->setAlignment(group.saved.alignment);
  }
  if (callback_ && formatting_.indent != group.saved.indent) {
    callback_->setLeftIndent(group.saved.indent);
  }
  formatting_ = group.saved;
}

// The list of the word texts in their order; the first match decides, except that the alignment
// words and "li" let the testing go on.
bool RTFReader::controlWord(const char* word) {
  if (startsWith(word, "tab")) {
    appendChar('\t');
    return true;
  }
  if (startsWith(word, "endash")) {
    appendText("-");
    return true;
  }
  if (startsWith(word, "pard")) {
    // The sink goes back to plain, left-aligned, unindented text; mode 0's codes stay in force.
    formatting_ = Formatting();
    if (callback_) callback_->resetFormatting();
    return true;
  }
  if (startsWith(word, "par")) {
    if (callback_) callback_->endParagraph();
    if (!skipping()) output_ += '\n';
    return true;
  }
  struct Alignment {
    const char* text;
    int value;
  };
  static const Alignment kAlignments[] = {{"qc", 1}, {"ql", 0}, {"qr", 2}, {"qj", 3}};
  for (const Alignment& a : kAlignments) {
    if (!startsWith(word, a.text)) continue;
    formatting_.alignment = a.value;
    if (callback_) callback_->setAlignment(a.value);
  }
  struct Style {
    const char* text;
    int kind;
    bool on;
  };
  static const Style kStyles[] = {
      {"b0", 0, false}, {"b", 0, true},       {"i0", 1, false},
      {"i", 1, true},   {"ulnone", 2, false}, {"ul", 2, true},
  };
  for (const Style& style : kStyles) {
    if (!startsWith(word, style.text)) continue;
    setStyle(style.kind, style.on);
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
    formatting_.indent = static_cast<int>(static_cast<double>(twips) / 20 / 72 * 25.4 * 10);
    if (callback_) callback_->setLeftIndent(formatting_.indent);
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
    if (ansi_) {
      appendText("%s", kAnsiReset);
      ansiStyles_ = 0;
    } else {
      formatting_ = Formatting();
      if (callback_) callback_->resetFormatting();
    }
  }
  return true;
}

void RTFReader::beginDestination(Group& group, const char* word) {
  if (std::strcmp(word, "result") == 0 || std::strcmp(word, "shprslt") == 0) {
    // The text of an object or a shape that is itself read.
    const Holder wanted = word[0] == 'r' ? Holder::kObject : Holder::kShape;
    if (groups_.size() < 2) return;
    const Group& holder = groups_[groups_.size() - 2];
    if (holder.holder == wanted && !holder.parentSkipped) group.skipped = false;
    return;
  }
  if (!isSkippedDestination(word)) return;
  group.skipped = true;
  if (std::strcmp(word, "object") == 0) group.holder = Holder::kObject;
  if (std::strcmp(word, "shp") == 0 || std::strcmp(word, "shpgrp") == 0) {
    group.holder = Holder::kShape;
  }
}

size_t RTFReader::escape(size_t i, bool* failed) {
  if (i >= length_) return i;
  const char c = text_[i];
  Group* group = groups_.empty() ? nullptr : &groups_.back();
  const bool fresh = group && group->fresh;
  if (c != '*' && group) group->fresh = false;

  // The extent of the escape: a control word (letters and a number that may follow them, with the
  // space that ends it), "\'hh" or a control symbol (one byte: "\-", the optional hyphen, among
  // them).
  size_t next = i + 1;
  char word[kControlWordBufferSize] = "";
  const bool isWord = isLetter(c);
  if (isWord) {
    size_t end = i;
    while (end < length_ && isLetter(text_[end])) ++end;
    if (end < length_ && (isDigit(text_[end]) ||
                          (text_[end] == '-' && end + 1 < length_ && isDigit(text_[end + 1])))) {
      ++end;
      while (end < length_ && isDigit(text_[end])) ++end;
    }
    const size_t kept = end - i < sizeof word - 1 ? end - i : sizeof word - 1;
    std::memcpy(word, text_ + i, kept);
    word[kept] = '\0';
    if (end < length_ && text_[end] == ' ') ++end;
    next = end;
    if (fresh) beginDestination(*group, word);
  } else if (c == '\'') {
    // Two hexadecimal digits; a code cut short by the end of the text gives nothing.
    if (i + 2 >= length_) return length_;
    next = i + 3;
  } else if (c == '*' && fresh) {
    group->skipped = true;
  }
  if (skipping()) return next;
  // Inside the fallback of a \uN every control word and control symbol stands for one character.
  if (fallbackLeft_ > 0) {
    --fallbackLeft_;
    return next;
  }

  if (isWord) {
    long value = 0;
    if (isUnicodeWord(word, &value)) {
      unicodeCharacter(value);
      fallbackLeft_ = group ? group->unicodeSkip : 1;
    } else if (startsWith(word, "uc") && leadingNumber(word + 2, &value)) {
      const int skip = value < 0 ? 0 : value > 16 ? 16 : static_cast<int>(value);
      if (group) group->unicodeSkip = skip;
    } else if (!controlWord(word)) {
      *failed = true;
    }
  } else if (c == '\'') {
    const int code = hexValue(text_[i + 1]) * 16 + hexValue(text_[i + 2]);
    appendCodePoint(windows1252CodePoint(static_cast<unsigned char>(code)));
  } else if (c == '\\' || c == '{' || c == '}') {
    appendChar(c);
  } else if (c == '~') {
    appendChar(' ');
  } else if (c == '_') {
    appendChar('-');
  }
  return next;
}

const char* RTFReader::convert(const char* rtf, int mode, int width) {
  if (!rtf) return nullptr;
  ansi_ = mode == 0;
  text_ = rtf;
  length_ = std::strlen(rtf);
  depth_ = 0;
  groups_.clear();
  formatting_ = Formatting();
  ansiStyles_ = 0;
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
          group.parentSkipped = groups_.back().skipped;
          group.unicodeSkip = groups_.back().unicodeSkip;
          groups_.back().fresh = false;
        }
        group.saved = formatting_;
        group.savedAnsi = ansiStyles_;
        groups_.push_back(group);
        fallbackLeft_ = 0;
        ++i;
      } else if (c == '}') {
        if (--depth_ < 0) return nullptr;
        if (!groups_.empty()) {
          // Restored while the group is still open: its codes belong to its own text.
          restoreFormatting(groups_.back());
          groups_.pop_back();
        }
        fallbackLeft_ = 0;
        ++i;
      } else if (c == '\\') {
        bool failed = false;
        i = escape(i + 1, &failed);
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
    controlWord("restorenormaltextmode");
    if (callback_) callback_->finish();
    output_ = rtfBytesToUtf8(output_);
    if (width >= 1) rewrap(width);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return output_.c_str();
}
