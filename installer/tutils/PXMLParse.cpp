// Reading XML: loading files and streams, the one-pass parser, tags and entities.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/RegistryText.h"
#include "tutils/PFileStream.h"
#include "tutils/PXML.h"
#include "tutils/Utf8Convert.h"
#include "tutils/XmlPrepare.h"
#include "tutils/XmlTextUtf8.h"

namespace {

struct Entity {
  char character;
  const char* text;
  int length;
};

// The five predefined entities, in the order the decoder tries them.
const Entity kEntities[] = {
    {'&', "&amp;", 5}, {'<', "&lt;", 4}, {'\'', "&apos;", 6}, {'"', "&quot;", 6}, {'>', "&gt;", 4},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A character reference "&#N;" or "&#xH;" at in[0] (length bytes available): its UTF-8 form in
// utf8 and its own length in bytes, or 0 when it is none or names no character XML allows (such a
// reference stays in the text as it is written). Writers that save in ASCII (Python's ElementTree
// by default, xmllint --encode ascii) write every other character so; its UTF-8 form is never
// longer than the reference, so decoding in place stays behind the reading.
int characterReference(const char* in, int length, char utf8[4], int* utf8Length) {
  if (length < 4 || in[0] != '&' || in[1] != '#') return 0;
  int i = 2;
  const bool hex = in[i] == 'x';
  if (hex) ++i;
  const int digitsFrom = i;
  unsigned long code = 0;
  for (; i < length && in[i] != ';'; ++i) {
    const char c = in[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return 0;
    }
    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
    if (code > 0x10FFFF) return 0;
  }
  if (i >= length || i == digitsFrom) return 0;
  const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       code >= 0x10000;
  if (!allowed) return 0;
  std::u16string units;
  TUtils::appendUtf16(units, static_cast<char32_t>(code));
  const std::string encoded = plat::utf8FromUtf16(units);
  std::memcpy(utf8, encoded.data(), encoded.size());
  *utf8Length = static_cast<int>(encoded.size());
  return i + 1;
}

// Narrows [begin, end) to its part without leading and trailing blanks.
template <typename Char>
void trim(Char*& begin, Char*& end) {
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(end[-1])) --end;
}

}  // namespace

int PXML::loadFile(const char* path) {
  PFileStream stream;
  int rc = stream.openFile(path, PFileStream::GENERIC_READ, PFileStream::FILE_SHARE_READ,
                           PFileStream::OPEN_EXISTING_FLAG);
  if (rc != 0) return rc;
  return loadStream(&stream);
}

int PXML::loadStream(PStream* stream) {
  complete_ = false;
  refusal_.clear();
  if (!stream) return 1;
  if (!stream->isOpen() && stream->open() != 0) return 1;
  int64_t size = stream->size();
  if (size < 0) {
    stream->close();
    return -1;
  }
  // The text is read straight into the document's store and parsed where it lies.
  char* text = static_cast<char*>(pool_.allocate(static_cast<size_t>(size) + 2));
  int64_t total = 0;
  while (total < size) {
    int64_t want = size - total;
    uint32_t ask = want > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(want);
    uint32_t got = 0;
    int rc = stream->read(text + total, ask, &got);
    if (rc != 0) {
      stream->close();
      return rc;
    }
    if (got == 0) break;
    total += got;
  }
  if (total < size) {
    stream->close();
    return -3;
  }
  text[static_cast<size_t>(size)] = '\0';
  stream->close();
  // A file in another encoding than UTF-8 (by its byte-order mark or its declaration) is read as
  // the UTF-8 text it stands for.
  std::string utf8;
  switch (TUtils::xmlTextUtf8(text, static_cast<size_t>(size), &utf8, &refusal_)) {
    case TUtils::XmlText::kRefused:
      return kRefused;
    case TUtils::XmlText::kConverted:
      text = static_cast<char*>(pool_.allocate(utf8.size() + 2));
      std::memcpy(text, utf8.data(), utf8.size());
      text[utf8.size()] = '\0';
      return parsePrepared(text, utf8.size());
    case TUtils::XmlText::kAsItStands:
      break;
  }
  return parsePrepared(text, static_cast<size_t>(size));
}

int PXML::parsePrepared(char* text, size_t length) {
  std::string rewritten;
  switch (TUtils::prepareXml(std::string_view(text, length), &rewritten, &refusal_)) {
    case TUtils::XmlPrepared::kRefused:
      complete_ = false;
      return kRefused;
    case TUtils::XmlPrepared::kRewritten:
      text = static_cast<char*>(pool_.allocate(rewritten.size() + 2));
      std::memcpy(text, rewritten.data(), rewritten.size());
      text[rewritten.size()] = '\0';
      length = rewritten.size();
      break;
    case TUtils::XmlPrepared::kUnchanged:
      break;
  }
  parseInPlace(text, length);
  return 0;
}

int PXML::decodeEntities(const char* in, int length, char* out, int capacity) {
  if (!out || capacity < 1) return 0;
  int n = 0;
  int i = 0;
  while (i < length && n < capacity - 1) {
    // A run without an ampersand is copied whole (or left where it is when decoding in place).
    const int room = std::min(length - i, capacity - 1 - n);
    const void* amp = std::memchr(in + i, '&', static_cast<size_t>(room));
    const int plain = amp ? static_cast<int>(static_cast<const char*>(amp) - (in + i)) : room;
    if (plain > 0) {
      if (out + n != in + i) std::memmove(out + n, in + i, static_cast<size_t>(plain));
      n += plain;
      i += plain;
      continue;
    }
    const Entity* match = nullptr;
    for (const Entity& e : kEntities) {
      if (length - i >= e.length &&
          std::memcmp(in + i, e.text, static_cast<size_t>(e.length)) == 0) {
        match = &e;
        break;
      }
    }
    char utf8[4];
    int utf8Length = 0;
    const int reference = match ? 0 : characterReference(in + i, length - i, utf8, &utf8Length);
    if (match) {
      out[n++] = match->character;
      i += match->length;
    } else if (reference > 0) {
      if (n + utf8Length > capacity - 1) break;  // a character is never cut in two
      std::memmove(out + n, utf8, static_cast<size_t>(utf8Length));
      n += utf8Length;
      i += reference;
    } else {
      out[n++] = in[i++];
    }
  }
  out[n] = '\0';
  return n;
}

namespace {

// One name="value" pair of a tag, both in the document's store (left unset until read).
struct TagPair {
  const char* name;
  const char* value;
};

// The classes of the bytes a tag's scans stop at.
enum : unsigned char {
  kBlank = 1,      // ' ', '\t', '\n', '\r'
  kNameEnd = 2,    // a blank, '=' or the tag's '>'
  kQuoteStop = 4,  // '"', '\'' or the tag's '>'
  kValueStop = 8,  // '&' or a '>' (the quote is looked for apart)
};

struct ByteClasses {
  unsigned char of[256] = {};
  ByteClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] |= kBlank | kNameEnd;
    of[static_cast<unsigned char>('=')] |= kNameEnd;
    of[static_cast<unsigned char>('"')] |= kQuoteStop;
    of[static_cast<unsigned char>('\'')] |= kQuoteStop;
    of[static_cast<unsigned char>('&')] |= kValueStop;
    of[static_cast<unsigned char>('>')] |= kNameEnd | kQuoteStop | kValueStop;
  }
  bool is(char c, unsigned char cls) const {
    return (of[static_cast<unsigned char>(c)] & cls) != 0;
  }
};
const ByteClasses kBytes;

// A value's scan met the tag's '>' at `gt` before its closing quote: the '>' is inside the value
// when that quote follows before any '<' (which XML allows in no value) and a '>' follows the
// quote. That '>' is then the tag's end, and returned; else null (the value is none).
char* laterTagEnd(char* gt, char quote) {
  char* q = gt + 1;
  while (*q != quote && *q != '<' && *q != '\0') ++q;
  return *q == quote ? std::strchr(q + 1, '>') : nullptr;
}

// Reads the pair that starts at or after `at` (blanks and slashes passed over) in a tag whose
// content ends at `end`: 1 with the pair's name and value terminated and decoded where they lie and
// `at` past the value's closing quote; 0 at the end of the tag; -1 for a malformed pair; -2 when a
// value met the tag's '>' before its closing quote (nothing of the pair is written then, and the
// pair's value is the value's first byte). A name ends at a blank or "=", a value at its closing
// quote (a '>' before `end` is part of it): both terminators land behind what the next pair is
// read from. The tag's '>' at or after `end` ends every scan that finds nothing before it. Only a
// pair read whole moves `at`.
int nextTagPair(char*& at, char* end, TagPair& pair) {
  char* p = at;
  while (p < end && (kBytes.is(*p, kBlank) || *p == '/')) ++p;
  if (p >= end) return 0;
  char* name = p;
  while (!kBytes.is(*p, kNameEnd)) ++p;
  if (p >= end) return -1;  // a trailing name without a value
  char* nameEnd = p;
  while (!kBytes.is(*p, kQuoteStop)) ++p;
  if (p >= end) return -1;
  const char quote = *p++;
  char* value = p;
  bool entity = false;  // values seldom hold one: the others are only terminated
  for (;;) {
    while (*p != quote && !kBytes.is(*p, kValueStop)) ++p;
    if (*p != '&') {
      if (*p != '>' || p >= end) break;
    } else {
      entity = true;
    }
    ++p;  // past an ampersand, or a '>' inside the value
  }
  if (*p != quote) {
    pair.value = value;
    return -2;  // the tag's '>'
  }
  *nameEnd = '\0';
  const int valueLength = static_cast<int>(p - value);
  if (entity) {
    PXML::decodeEntities(value, valueLength, value, valueLength + 1);
  } else {
    *p = '\0';
  }
  at = p + 1;  // past the closing quote
  pair.name = name;
  pair.value = value;
  return 1;
}

}  // namespace

int PXML::parseTag(PXMLElement& element, char* content, int length) {
  char* end = content + length;
  char* nameEnd = content;
  while (nameEnd < end && !isBlank(*nameEnd) && *nameEnd != '/') ++nameEnd;
  // The pairs are gathered a batch at a time, so that the list is made (or grown) with a batch's
  // room at once, in one piece of the store with its first pairs.
  constexpr int kBatch = 16;
  TagPair batch[kBatch];
  int gathered = 0;
  char* p = nameEnd;
  int read;
  for (;;) {
    char* const from = p;
    read = nextTagPair(p, end, batch[gathered]);
    if (read == -2) {
      // A value holds the tag's '>' when its quote follows: the tag then reaches a later '>', and
      // the pair is read again within the new bounds (once: its quote now lies inside them).
      char* gt = end;
      while (*gt != '>') ++gt;  // past the blanks trimmed off
      char* later = laterTagEnd(gt, batch[gathered].value[-1]);
      read = -1;
      if (later) {
        movedTagEnd_ = later;
        end = later;
        while (isBlank(end[-1])) --end;  // stops at the quote at the latest
        p = from;
        continue;
      }
    }
    if (read == 1) ++gathered;
    if (gathered == kBatch || read != 1) {
      if (!element.attributes) {
        element.attributes = PXMLAttributes::make(pool_, gathered);
      } else {
        element.attributes->reserve(element.attributes->count() + gathered);
      }
      for (int i = 0; i < gathered; ++i)
        element.attributes->appendStored(batch[i].name, batch[i].value);
      gathered = 0;
    }
    if (read != 1) break;
  }
  // The name's end is terminated last: the pairs were read from there.
  *nameEnd = '\0';
  element.name = content;
  element.nameRoom_ = static_cast<int>(nameEnd - content) + 1;
  return read;
}

void PXML::reserveFor(const char* text, size_t length) {
  // Every element starts with a '<' that no '/' follows; comments and the like are few. Counted
  // without a branch, in runs of at most 255 bytes that a byte-wide count takes whole, so that the
  // count goes many bytes at a time.
  size_t openings = 0;
  for (size_t i = 0; i + 1 < length;) {
    const size_t run = std::min<size_t>(length - 1 - i, 255);
    const char* at = text + i;
    unsigned char n = 0;
    for (size_t j = 0; j < run; ++j)
      n = static_cast<unsigned char>(n + ((at[j] == '<') & (at[j + 1] != '/')));
    openings += n;
    i += run;
  }
  const size_t total = static_cast<size_t>(elements_.count()) + openings;
  const size_t room = total > static_cast<size_t>(INT_MAX) ? static_cast<size_t>(INT_MAX) : total;
  elements_.reserve(static_cast<int>(room));
  links_.reserve(room);
}

int PXML::parse(const char* text) {
  complete_ = false;
  refusal_.clear();
  if (!text) return 0;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(pool_.allocate(length + 1));
  std::memcpy(copy, text, length + 1);
  return parsePrepared(copy, length);
}

namespace {

// The end of the markup declaration (<!DOCTYPE ...>, with an internal subset in brackets) whose
// '<' is at `lt`: its closing '>', or null when the text ends first. Quoted literals, comments and
// processing instructions inside it are passed over whole, whatever brackets and '>' they hold.
char* declarationEnd(char* lt) {
  int depth = 0;
  for (char* q = lt + 2;; ++q) {
    q += std::strcspn(q, "[]>\"'<");
    switch (*q) {
      case '\0':
        return nullptr;
      case '[':
        ++depth;
        break;
      case ']':
        if (depth > 0) --depth;
        break;
      case '>':
        if (depth == 0) return q;
        break;
      case '"':
      case '\'': {
        q = std::strchr(q + 1, *q);
        if (!q) return nullptr;
        break;
      }
      default:  // '<'
        if (q[1] == '!' && q[2] == '-' && q[3] == '-') {
          q = std::strstr(q + 4, "-->");
          if (!q) return nullptr;
          q += 2;
        } else if (q[1] == '?') {
          q = std::strstr(q + 2, "?>");
          if (!q) return nullptr;
          ++q;
        }
        break;
    }
  }
}

// Where the comment, processing instruction or declaration whose '<' is at `lt` ends (the byte
// after it): `lt` itself when a tag starts there, null when the text ends inside it. A processing
// instruction (or the XML declaration) ends at its "?>"; once none is found in the rest of the
// text (`noInstructionEnd` set), at its first '>' instead, as a lenient reader takes <?xml ...>.
char* pastMarkup(char* lt, bool& noInstructionEnd) {
  if (lt[1] == '!' && lt[2] == '-' && lt[3] == '-') {
    // A comment ends at the first "-->" after its opening, as in XML.
    char* close = std::strstr(lt + 4, "-->");
    return close ? close + 3 : nullptr;
  }
  if (lt[1] == '!') {
    if (lt[2] < 'A' || lt[2] > 'Z') return lt;  // no declaration: read as a tag
    char* close = declarationEnd(lt);
    return close ? close + 1 : nullptr;
  }
  char* close = noInstructionEnd ? nullptr : std::strstr(lt + 2, "?>");
  if (close) return close + 2;
  noInstructionEnd = true;
  close = std::strchr(lt + 2, '>');
  return close ? close + 1 : nullptr;
}

}  // namespace

void PXML::parseInPlace(char* text, size_t length) {
  complete_ = false;
  reserveFor(text, length);
  int current = -1;
  int last = -1;
  char* p = text;
  // The text run since the last tag. Comments, processing instructions and declarations inside it
  // are cut out: the pieces after the first of them are moved up behind the pieces before, which
  // end at `joined` (null while the run has no gap).
  char* run = p;
  char* joined = nullptr;
  bool noInstructionEnd = false;  // no "?>" in the rest of the text
  for (;;) {
    char* lt = std::strchr(p, '<');
    if (!lt) break;
    if (lt[1] == '!' || lt[1] == '?') {
      char* after = pastMarkup(lt, noInstructionEnd);
      if (!after) break;
      if (after != lt) {
        // Cut out of the run: the piece before it joins the pieces before.
        const size_t piece = static_cast<size_t>(lt - p);
        if (joined) {
          std::memmove(joined, p, piece);
          joined += piece;
        } else {
          joined = lt;
        }
        p = after;
        continue;
      }
    }
    // The tag ends at its first '>' (one inside a quoted value moves the end on while the tag is
    // read).
    char* gt = std::strchr(lt + 1, '>');
    if (!gt) break;
    const bool closing = lt[1] == '/';
    bool endsWithSlash = gt[-1] == '/' && gt - 1 > lt;
    // The run's last piece, and the run ends here: the next one starts after this tag.
    char* runBegin = run;
    char* runEnd = lt;
    if (joined) {
      if (closing && !endsWithSlash) {
        const size_t piece = static_cast<size_t>(lt - p);
        std::memmove(joined, p, piece);
        runEnd = joined + piece;
      }
      joined = nullptr;
    }
    // From here on the bytes up to the '>' are read: terminators may be written over them.
    if (!closing) {
      char* begin = lt + 1;
      char* end = gt;
      trim(begin, end);
      int index = elements_.count();
      PXMLElement& e = elements_.appendSlot();
      e.pool_ = &pool_;
      e.index = index;
      e.parent = current;
      parseTag(e, begin, static_cast<int>(end - begin));
      if (movedTagEnd_) {
        // A later end, read past no terminator: its '/' is still there.
        gt = movedTagEnd_;
        movedTagEnd_ = nullptr;
        endsWithSlash = gt[-1] == '/';
      }
      linkChild(index);  // named first: the children's index by name takes it in
      current = last = index;
    }
    p = run = gt + 1;
    if (current < 0) continue;  // a closing tag while no element is open is passed over
    PXMLElement& e = elements_.at(last);
    if (endsWithSlash) {
      // The empty text: the '/' before the '>' becomes its terminator.
      gt[-1] = '\0';
      e.text = gt - 1;
      e.textLength = 0;
      e.textRoom_ = 1;
    } else if (closing) {
      if (!e.text) {
        char* begin = runBegin;
        char* end = runEnd;
        trim(begin, end);
        const int n = static_cast<int>(end - begin);
        // Decoded in place (decoding never lengthens a text); the terminator lands at the latest
        // on the '<' of this closing tag.
        e.text = begin;
        e.textLength = decodeEntities(begin, n, begin, n + 1);
        e.textRoom_ = n + 1;
      }
    } else {
      continue;  // an opening tag: its content follows
    }
    current = elements_.at(current).parent;
    if (current < 0) {
      complete_ = true;  // the first top-level element is complete
      break;
    }
  }
}
