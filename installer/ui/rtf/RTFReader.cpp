#include "ui/rtf/RTFReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "plat/CodePage.h"
#include "ui/rtf/RichTextCallback.h"
#include "ui/rtf/RtfDestinations.h"
#include "ui/rtf/RtfText.h"

namespace {

const char kAnsiBold[] = "\033[1m";
const char kAnsiUnderline[] = "\033[4m";
const char kAnsiReset[] = "\033[0m";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

constexpr int kStyleKinds = 3;  // bold, italic, underline

// The private-use code points of a symbol font's characters (U+F000 + the byte).
constexpr unsigned kSymbolFirst = 0xF020;
constexpr unsigned kSymbolLast = 0xF0FF;
constexpr unsigned kSymbolBase = 0xF000;
constexpr unsigned kBullet = 0x2022;

// The code page of a font's character set, as Windows gives it; 0 for the default character set
// (1) and for those this table does not know: the document's code page. The symbol character set
// (2) is told apart by the caller.
constexpr long kSymbolCharset = 2;
struct CharsetCodePage {
  long charset;
  unsigned codePage;
};
const CharsetCodePage kCharsetCodePages[] = {
    {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
    {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},
};

unsigned charsetCodePage(long charset) {
  for (const CharsetCodePage& c : kCharsetCodePages) {
    if (c.charset == charset) return c.codePage;
  }
  return 0;
}

// The document's character set words and their code pages.
struct CharacterSetWord {
  const char* name;
  unsigned codePage;
};
const CharacterSetWord kCharacterSetWords[] = {
    {"ansi", 1252}, {"mac", 10000}, {"pc", 437}, {"pca", 850}};

// The code page of a number; null for Windows-1252 (the reader's own table) and for a number the
// machine has no code page of.
const plat::CodePage* codePageOf(unsigned number) {
  return number == 1252 ? nullptr : plat::CodePage::find(number);
}

const char* ansiCode(int kind) { return kind == 2 ? kAnsiUnderline : kAnsiBold; }

}  // namespace

RTFReader::RTFReader() = default;
RTFReader::~RTFReader() = default;

void RTFReader::emit(const char* bytes, size_t length) {
  if (!heldSeparator_.empty()) {
    std::string separator;
    separator.swap(heldSeparator_);
    emit(separator.data(), separator.size());
  }
  output_.append(bytes, length);
  lineHasText_ = true;
  if (callback_) callback_->addText(std::string(bytes, length).c_str());
}

void RTFReader::appendCode(const char* code) {
  if (skipping()) return;
  output_ += code;
  if (callback_) callback_->addText(code);
}

void RTFReader::appendChar(char c) {
  if (!writing()) return;
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80 && isDroppedControl(byte)) return;
  emit(&c, 1);
}

void RTFReader::appendText(const char* format, ...) {
  if (!writing()) return;
  char text[kMaxAppendedText + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  emit(text, std::strlen(text));
}

void RTFReader::appendBytes(const std::string& bytes) {
  if (!writing() || bytes.empty()) return;
  emit(bytes.data(), bytes.size());
}

void RTFReader::appendCodePoint(unsigned c) {
  if (c >= kSymbolFirst && c <= kSymbolLast) c = kBullet;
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
    if (styles & (1u << kind)) appendCode(ansiCode(kind));
  }
}

// Mode 0 writes the word's code: "on" its style's code, "off" the reset of every style. Other
// modes tell the sink.
void RTFReader::setStyle(int kind, bool on) {
  const unsigned bit = 1u << kind;
  if (ansi_) {
    appendCode(on ? ansiCode(kind) : kAnsiReset);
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
        appendCode(kAnsiReset);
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

namespace {

// The words that stand for one character.
struct CharacterWord {
  const char* name;
  unsigned codePoint;
};
const CharacterWord kCharacterWords[] = {
    {"tab", '\t'},         {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"endash", 0x2013}, {"emdash", 0x2014}, {"enspace", 0x2002},
    {"emspace", 0x2003},   {"bullet", 0x2022},
};

struct Alignment {
  const char* name;
  int value;
};
const Alignment kAlignments[] = {{"ql", 0}, {"qc", 1}, {"qr", 2}, {"qj", 3}};

// The style words: on unless their number is 0 ("\b0"); "ulnone" is always off. Every kind of
// underline RTF has (dotted, double, word, wave...) underlines.
struct StyleWord {
  const char* name;
  int kind;
  bool alwaysOff;
};
const StyleWord kStyleWords[] = {
    {"b", 0, false},          {"i", 1, false},         {"ul", 2, false},
    {"ulnone", 2, true},      {"uld", 2, false},       {"uldash", 2, false},
    {"uldashd", 2, false},    {"uldashdd", 2, false},  {"uldb", 2, false},
    {"ulhwave", 2, false},    {"ulldash", 2, false},   {"ulth", 2, false},
    {"ulthd", 2, false},      {"ulthdash", 2, false},  {"ulthdashd", 2, false},
    {"ulthdashdd", 2, false}, {"ulthldash", 2, false}, {"ululdbwave", 2, false},
    {"ulw", 2, false},        {"ulwave", 2, false},
};

bool named(const RtfControlWord& word, const char* name) {
  return std::strcmp(word.name, name) == 0;
}

}  // namespace

// A word is known by its whole name; its number (when it has one) is its parameter.
bool RTFReader::controlWord(const RtfControlWord& word) {
  for (const CharacterWord& c : kCharacterWords) {
    if (!named(word, c.name)) continue;
    appendCodePoint(c.codePoint);
    return true;
  }
  if (named(word, "pard")) {
    // The sink goes back to plain, left-aligned, unindented text; mode 0's codes stay in force.
    // Hidden text and the font are a character's properties and stay.
    const bool hidden = formatting_.hidden;
    const long font = formatting_.font;
    formatting_ = Formatting();
    formatting_.hidden = hidden;
    formatting_.font = font;
    inTable_ = false;
    if (callback_) callback_->resetFormatting();
    return true;
  }
  if (named(word, "par") || named(word, "line")) {
    // A line break acts as a paragraph's end, so that the words on both sides stay apart. In a
    // table a cell's paragraphs stay on the row's line, a space apart.
    if (!inTable_) {
      endLine();
    } else if (lineHasText_ && heldSeparator_.empty()) {
      heldSeparator_ = " ";
    }
    return true;
  }
  if (named(word, "page") || named(word, "sect") || named(word, "column")) {
    if (lineHasText_) endLine();
    return true;
  }
  if (named(word, "cell") || named(word, "nestcell")) {
    endCell();
    return true;
  }
  if (named(word, "row")) {
    endRow();
    return true;
  }
  if (named(word, "nestrow")) {
    endLine();  // the row of a table inside a cell; the outer table goes on
    return true;
  }
  if (named(word, "intbl")) {
    inTable_ = true;
    return true;
  }
  if (named(word, "itap")) {
    inTable_ = word.hasNumber && word.number > 0;  // the paragraph's table depth
    return true;
  }
  if (named(word, "plain")) {
    plainCharacters();
    return true;
  }
  if (named(word, "v")) {
    formatting_.hidden = !(word.hasNumber && word.number == 0);
    return true;
  }
  if (named(word, "ansicpg")) {
    documentCodePage_ =
        word.hasNumber && word.number > 0 ? static_cast<unsigned>(word.number) : 1252;
    readingKnown_ = false;
    leadByte_ = 0;
    return true;
  }
  for (const CharacterSetWord& set : kCharacterSetWords) {
    if (!named(word, set.name)) continue;
    documentCodePage_ = set.codePage;
    readingKnown_ = false;
    leadByte_ = 0;
    return true;
  }
  if (named(word, "f")) {
    formatting_.font = word.hasNumber ? word.number : -1;
    leadByte_ = 0;
    return true;
  }
  if (named(word, "deff")) {
    defaultFont_ = word.hasNumber ? word.number : 0;
    readingKnown_ = false;
    return true;
  }
  for (const Alignment& a : kAlignments) {
    if (!named(word, a.name)) continue;
    formatting_.alignment = a.value;
    if (callback_) callback_->setAlignment(a.value);
    return true;
  }
  for (const StyleWord& style : kStyleWords) {
    if (!named(word, style.name)) continue;
    setStyle(style.kind, !style.alwaysOff && !(word.hasNumber && word.number == 0));
    return true;
  }
  if (named(word, "li")) {
    const long twips = word.hasNumber ? word.number : 0;
    formatting_.indent = static_cast<int>(static_cast<double>(twips) / 20 / 72 * 25.4 * 10);
    if (callback_) callback_->setLeftIndent(formatting_.indent);
    return true;
  }
  if (named(word, "restorenormaltextmode")) restoreNormalTextMode();
  return true;
}

void RTFReader::restoreNormalTextMode() {
  if (ansi_) {
    appendCode(kAnsiReset);
    ansiStyles_ = 0;
  } else {
    formatting_ = Formatting();
    if (callback_) callback_->resetFormatting();
  }
}

void RTFReader::plainCharacters() {
  formatting_.hidden = false;
  formatting_.font = -1;
  if (ansi_) {
    if (ansiStyles_ != 0) appendCode(kAnsiReset);
    ansiStyles_ = 0;
    return;
  }
  for (int kind = 0; kind < kStyleKinds; ++kind) {
    if (formatting_.styles & (1u << kind)) setStyle(kind, false);
  }
}

void RTFReader::endLine() {
  heldSeparator_.clear();
  lineHasText_ = false;
  if (callback_) callback_->endParagraph();
  output_ += '\n';
}

// A cell's end: a TAB before the row's next text, in place of a space held for the cell's
// paragraphs.
void RTFReader::endCell() {
  while (!heldSeparator_.empty() && heldSeparator_.back() == ' ') heldSeparator_.pop_back();
  heldSeparator_ += '\t';
}

void RTFReader::endRow() {
  inTable_ = false;
  endLine();
}

RTFReader::ByteReading RTFReader::byteReading() const {
  const long font = formatting_.font >= 0 ? formatting_.font : defaultFont_;
  if (readingKnown_ && readingFont_ == font) return reading_;
  ByteReading reading;
  unsigned number = documentCodePage_;
  const auto found = fonts_.find(font);
  if (found != fonts_.end()) {
    const Font& f = found->second;
    if (f.codePage > 0) {
      number = static_cast<unsigned>(f.codePage);
    } else if (f.charset == kSymbolCharset) {
      reading.symbol = true;
    } else if (const unsigned page = charsetCodePage(f.charset)) {
      number = page;
    }
  }
  if (!reading.symbol) reading.page = codePageOf(number);
  readingKnown_ = true;
  readingFont_ = font;
  reading_ = reading;
  return reading;
}

void RTFReader::codePageByte(unsigned char byte, bool raw) {
  if (leadByte_) {
    const unsigned char lead = leadByte_;
    leadByte_ = 0;
    rawLead_ = false;
    appendCodePoint(leadReading_.page->character(lead, byte));
    return;
  }
  const ByteReading reading = byteReading();
  if (reading.symbol) {
    appendCodePoint(byte < 0x20 ? byte : kSymbolBase + byte);
  } else if (reading.page && reading.page->isLeadByte(byte)) {
    leadByte_ = byte;
    leadReading_ = reading;
    rawLead_ = raw;
  } else {
    appendCodePoint(reading.page ? reading.page->character(byte) : windows1252CodePoint(byte));
  }
}

void RTFReader::fontTableWord(const RtfControlWord& word) {
  if (!word.hasNumber) return;
  if (named(word, "f")) {
    fontTableEntry_ = word.number;
    fonts_[word.number];
  } else if (named(word, "fcharset") && fontTableEntry_ >= 0) {
    fonts_[fontTableEntry_].charset = word.number;
  } else if (named(word, "cpg") && fontTableEntry_ >= 0) {
    fonts_[fontTableEntry_].codePage = word.number;
  } else {
    return;
  }
  readingKnown_ = false;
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
  if (std::strcmp(word, "nesttableprops") == 0) group.nestedRowProperties = true;
  if (std::strcmp(word, "fonttbl") == 0) group.fontTable = true;
  if (group.starred && isTextDestination(word) && !group.parentSkipped) group.skipped = false;
  if (!isSkippedDestination(word)) return;
  group.skipped = true;
  if (std::strcmp(word, "object") == 0) group.holder = Holder::kObject;
  if (std::strcmp(word, "shp") == 0 || std::strcmp(word, "shpgrp") == 0) {
    group.holder = Holder::kShape;
  }
}

size_t RTFReader::readControlWord(size_t i, RtfControlWord* word) const {
  size_t end = i;
  while (end < length_ && isLetter(text_[end])) ++end;
  const size_t kept = std::min(end - i, sizeof word->name - 1);
  std::memcpy(word->name, text_ + i, kept);
  word->name[kept] = '\0';
  const bool negative = end + 1 < length_ && text_[end] == '-' && isDigit(text_[end + 1]);
  if (negative) ++end;
  if (end < length_ && isDigit(text_[end])) {
    word->hasNumber = true;
    long value = 0;
    for (; end < length_ && isDigit(text_[end]); ++end) {
      if (value < kMaxControlWordNumber) value = value * 10 + (text_[end] - '0');
    }
    word->number = negative ? -value : value;
  }
  if (end < length_ && text_[end] == ' ') ++end;
  return end;
}

size_t RTFReader::escape(size_t i, bool* failed) {
  if (i >= length_) return i;
  const char c = text_[i];
  Group* group = groups_.empty() ? nullptr : &groups_.back();
  const bool fresh = group && group->fresh;
  if (c != '*' && group) group->fresh = false;

  // The extent of the escape: a control word (letters, then a number that may follow them, then
  // the space that ends it), "\'hh" or a control symbol (one byte: "\-", the optional hyphen,
  // among them).
  size_t next = i + 1;
  RtfControlWord word;
  const bool isWord = isLetter(c);
  if (isWord) {
    next = readControlWord(i, &word);
    if (fresh) beginDestination(*group, word.name);
  } else if (c == '\'') {
    // Two hexadecimal digits; a code cut short by the end of the text gives nothing.
    if (i + 2 >= length_) return length_;
    next = i + 3;
  } else if (c == '*' && fresh) {
    // Skipped unless its word is one of body text.
    group->skipped = true;
    group->starred = true;
  }
  // A lead byte's trail is the byte right after it.
  if (c != '\'') leadByte_ = 0;
  if (isWord && named(word, "bin")) {
    // Binary data, whatever its bytes (braces and backslashes among them): never text.
    if (word.hasNumber && word.number > 0) {
      next += std::min(static_cast<size_t>(word.number), length_ - next);
    }
    return next;
  }
  if (isWord && group && group->fontTable) fontTableWord(word);
  if (isWord && group && group->nestedRowProperties && !group->parentSkipped &&
      named(word, "nestrow")) {
    // A nested table's row ends inside the skipped group of its properties.
    endLine();
    return next;
  }
  if (skipping()) return next;
  // Inside the fallback of a \uN every control word and control symbol stands for one character.
  if (fallbackLeft_ > 0) {
    --fallbackLeft_;
    return next;
  }

  if (isWord) {
    if (named(word, "u") && word.hasNumber) {
      unicodeCharacter(word.number);
      fallbackLeft_ = group ? group->unicodeSkip : 1;
    } else if (named(word, "uc") && word.hasNumber) {
      const long value = word.number;
      const int skip = value < 0 ? 0 : value > 16 ? 16 : static_cast<int>(value);
      if (group) group->unicodeSkip = skip;
    } else if (!controlWord(word)) {
      *failed = true;
    }
  } else if (c == '\'') {
    codePageByte(static_cast<unsigned char>(hexValue(text_[i + 1]) * 16 + hexValue(text_[i + 2])));
  } else if (c == '\\' || c == '{' || c == '}') {
    appendChar(c);
  } else if (c == '~') {
    appendChar(' ');
  } else if (c == '_') {
    appendChar('-');
  }
  return next;
}

const char* RTFReader::stop() {
  try {
    // Mode 0's codes end here as at the text's end; the sink hears no end.
    if (ansi_ && !output_.empty()) output_ += kAnsiReset;
    finishOutput(width_);
    stopped_ = true;
  } catch (const std::bad_alloc&) {
    output_.clear();
  }
  return nullptr;
}

void RTFReader::finishOutput(int width) {
  output_ = rtfBytesToUtf8(output_);
  if (width >= 1) rewrap(width);
}

const char* RTFReader::convert(const char* rtf, int mode, int width) {
  stopped_ = false;
  if (!rtf) return nullptr;
  ansi_ = mode == 0;
  width_ = width;
  text_ = rtf;
  length_ = std::strlen(rtf);
  depth_ = 0;
  groups_.clear();
  formatting_ = Formatting();
  ansiStyles_ = 0;
  fallbackLeft_ = 0;
  highSurrogate_ = 0;
  documentCodePage_ = 1252;
  fonts_.clear();
  fontTableEntry_ = -1;
  defaultFont_ = 0;
  readingKnown_ = false;
  leadByte_ = 0;
  rawLead_ = false;
  inTable_ = false;
  lineHasText_ = false;
  heldSeparator_.clear();
  try {
    output_.clear();
    output_.reserve(static_cast<size_t>(static_cast<double>(length_) * 1.1) + 1000);
    for (size_t i = 0; i < length_;) {
      const char c = text_[i];
      if (leadByte_ && rawLead_ && c != '\r' && c != '\n') {
        // The trail of a lead byte that stands as it is: the next byte, whatever it is.
        codePageByte(static_cast<unsigned char>(c));
        ++i;
      } else if (c == '\r' || c == '\n') {
        ++i;
      } else if (c == '{') {
        if (++depth_ > kMaxRtfDepth) return stop();
        Group group;
        if (!groups_.empty()) {
          group.skipped = groups_.back().skipped;
          group.parentSkipped = groups_.back().skipped;
          group.unicodeSkip = groups_.back().unicodeSkip;
          group.fontTable = groups_.back().fontTable;
          groups_.back().fresh = false;
        }
        group.saved = formatting_;
        group.savedAnsi = ansiStyles_;
        groups_.push_back(group);
        fallbackLeft_ = 0;
        leadByte_ = 0;
        ++i;
      } else if (c == '}') {
        if (--depth_ < 0) return stop();
        if (!groups_.empty()) {
          // Restored while the group is still open: its codes belong to its own text.
          restoreFormatting(groups_.back());
          groups_.pop_back();
        }
        fallbackLeft_ = 0;
        leadByte_ = 0;
        ++i;
      } else if (c == '\\') {
        bool failed = false;
        i = escape(i + 1, &failed);
        if (failed) return nullptr;
      } else {
        if (!groups_.empty()) groups_.back().fresh = false;
        const auto byte = static_cast<unsigned char>(c);
        if (fallbackLeft_ > 0) {
          --fallbackLeft_;
          leadByte_ = 0;
        } else if (leadByte_) {
          codePageByte(byte);
        } else if (byte >= 0x80 && (byteReading().page || byteReading().symbol)) {
          codePageByte(byte, true);
        } else {
          appendChar(c);
        }
        ++i;
      }
    }
    if (depth_ != 0) return stop();
    restoreNormalTextMode();
    if (callback_) callback_->finish();
    finishOutput(width);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return output_.c_str();
}
