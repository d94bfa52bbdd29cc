// Reading XML: loading files and streams, the one-pass parser, tags and entities.
#include <algorithm>
#include <cstring>

#include "tutils/PFileStream.h"
#include "tutils/PXML.h"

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
  parseInPlace(text);
  stream->close();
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
    if (match) {
      out[n++] = match->character;
      i += match->length;
    } else {
      out[n++] = in[i++];
    }
  }
  out[n] = '\0';
  return n;
}

namespace {

// One name="value" pair of a tag: the name and the value's raw bytes between its quotes.
struct TagPair {
  char* name;
  int nameLength;
  char* value;
  int valueLength;
};

// Reads the pair that starts at or after p (blanks and slashes passed over): 1 with the pair and p
// past its closing quote, 0 at the end of the tag, -1 for a malformed pair.
int nextTagPair(char*& p, char* end, TagPair& pair) {
  while (p < end && (isBlank(*p) || *p == '/')) ++p;
  if (p >= end) return 0;
  pair.name = p;
  while (p < end && !isBlank(*p) && *p != '=') ++p;
  if (p >= end) return -1;  // a trailing name without a value
  pair.nameLength = static_cast<int>(p - pair.name);
  while (p < end && *p != '"' && *p != '\'') ++p;
  if (p >= end) return -1;
  const char quote = *p++;
  pair.value = p;
  p = static_cast<char*>(std::memchr(p, quote, static_cast<size_t>(end - p)));
  if (!p) return -1;
  pair.valueLength = static_cast<int>(p - pair.value);
  ++p;  // past the closing quote
  return 1;
}

}  // namespace

int PXML::parseTag(PXMLElement& element, char* content, int length) {
  char* end = content + length;
  char* nameEnd = content;
  while (nameEnd < end && !isBlank(*nameEnd) && *nameEnd != '/') ++nameEnd;
  if (!element.attributes) element.attributes = newAttributes();
  PXMLAttributes& list = *element.attributes;
  // The pairs are gathered a batch at a time, so that the list gets a batch's room at once. Each
  // is terminated and decoded where it lies: a name ends at a blank or "=", a value at its closing
  // quote, both behind what the next pair is read from.
  constexpr int kBatch = 16;
  TagPair batch[kBatch];
  int gathered = 0;
  char* p = nameEnd;
  int read;
  for (;;) {
    read = nextTagPair(p, end, batch[gathered]);
    if (read == 1) ++gathered;
    if (gathered == kBatch || (read != 1 && gathered > 0)) {
      list.reserve(list.count() + gathered);
      for (int i = 0; i < gathered; ++i) {
        TagPair& pair = batch[i];
        pair.name[pair.nameLength] = '\0';
        decodeEntities(pair.value, pair.valueLength, pair.value, pair.valueLength + 1);
        list.appendStored(pair.name, pair.value);
      }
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

void PXML::reserveFor(const char* text) {
  // Every element starts with a '<' that no '/' follows; comments and the like are few.
  int openings = 0;
  for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<')) {
    if (p[1] != '/') ++openings;
  }
  const int total = elements_.count() + openings;
  elements_.reserve(total);
  links_.reserve(static_cast<size_t>(total));
}

int PXML::parse(const char* text) {
  complete_ = false;
  if (!text) return 0;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(pool_.allocate(length + 1));
  std::memcpy(copy, text, length + 1);
  parseInPlace(copy);
  return 0;
}

void PXML::parseInPlace(char* text) {
  complete_ = false;
  reserveFor(text);
  int current = -1;
  int last = -1;
  char* p = text;
  for (;;) {
    char* run = p;  // the text run starts where the scan resumes
    char* lt = std::strchr(p, '<');
    if (!lt) break;
    if (lt[1] == '!' && lt[2] == '-' && lt[3] == '-') {
      // A comment ends at the first "-->" after its opening, as in XML.
      char* close = std::strstr(lt + 4, "-->");
      if (!close) break;
      p = close + 3;
      continue;
    }
    if (lt[1] == '!' && lt[2] >= 'A' && lt[2] <= 'Z') {
      // A declaration (<!DOCTYPE ...>, with an internal subset in brackets): passed over to its
      // end.
      int depth = 0;
      char* q = lt + 2;
      for (; *q != '\0'; ++q) {
        if (*q == '[') ++depth;
        if (*q == ']' && depth > 0) --depth;
        if (*q == '>' && depth == 0) break;
      }
      if (*q == '\0') break;
      p = q + 1;
      continue;
    }
    if (lt[1] == '?') {
      // A processing instruction or the XML declaration: resume at its first '?' or at the first
      // character followed by '>'; the rest is passed over while the next '<' is sought.
      char* q = lt + 2;
      while (*q != '\0' && *q != '?' && q[1] != '>') ++q;
      if (*q == '\0') break;
      p = q;
      continue;
    }
    char* gt = std::strchr(lt + 1, '>');
    if (!gt) break;
    const bool closing = lt[1] == '/';
    const bool endsWithSlash = gt[-1] == '/' && gt - 1 > lt;
    p = gt + 1;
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
      linkChild(index);  // named first: the children's index by name takes it in
      current = last = index;
    }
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
        char* begin = run;
        char* end = lt;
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
