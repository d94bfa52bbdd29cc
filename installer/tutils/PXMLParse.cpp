// Reading XML: loading files and streams, the one-pass parser, tags and entities.
#include <cstring>
#include <vector>

#include "tutils/PDynBuf.h"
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
void trim(const char*& begin, const char*& end) {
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
  std::vector<char> text(static_cast<size_t>(size) + 2);
  int64_t total = 0;
  while (total < size) {
    int64_t want = size - total;
    uint32_t ask = want > 0x40000000 ? 0x40000000u : static_cast<uint32_t>(want);
    uint32_t got = 0;
    int rc = stream->read(text.data() + total, ask, &got);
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
  parse(text.data());
  stream->close();
  return 0;
}

int PXML::decodeEntities(const char* in, int length, char* out, int capacity) {
  if (!out || capacity < 1) return 0;
  int n = 0;
  int i = 0;
  while (i < length && n < capacity - 1) {
    char c = in[i];
    if (c == '&') {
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
        continue;
      }
    }
    out[n++] = c;
    ++i;
  }
  out[n] = '\0';
  return n;
}

namespace {

// One name="value" pair of a tag: the name and the value's raw bytes between its quotes.
struct TagPair {
  const char* name;
  int nameLength;
  const char* value;
  int valueLength;
};

// Reads the pair that starts at or after p (blanks and slashes passed over): 1 with the pair and p
// past its closing quote, 0 at the end of the tag, -1 for a malformed pair.
int nextTagPair(const char*& p, const char* end, TagPair& pair) {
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
  while (p < end && *p != quote) ++p;
  if (p >= end) return -1;
  pair.valueLength = static_cast<int>(p - pair.value);
  ++p;  // past the closing quote
  return 1;
}

}  // namespace

int PXML::parseTag(PXMLElement& element, const char* content, int length) {
  const char* p = content;
  const char* end = content + length;
  const char* nameEnd = p;
  while (nameEnd < end && !isBlank(*nameEnd) && *nameEnd != '/') ++nameEnd;
  element.setName(p, static_cast<int>(nameEnd - p));
  if (!element.attributes) element.attributes = new PXMLAttributes();
  PXMLAttributes& list = *element.attributes;
  // Counted first, so that the list gets its pairs' room at once: a list grown pair by pair leaves
  // its smaller blocks behind, and the document's lists spread over more memory.
  int pairs = 0;
  TagPair pair{};
  for (const char* q = nameEnd; nextTagPair(q, end, pair) == 1;) ++pairs;
  list.pairs.reserve(list.pairs.count() + pairs);
  // The attributes' names and values with their terminators take no more bytes than the rest of
  // the tag: each pair spends at least "=" and two quotes on what the terminators need.
  list.pool.reserve(static_cast<int>(end - nameEnd));
  p = nameEnd;
  // Values are decoded on the stack; only a long one takes a block of its own.
  char shortValue[256];
  std::vector<char> longValue;
  for (;;) {
    const int read = nextTagPair(p, end, pair);
    if (read <= 0) return read;
    char* value = shortValue;
    if (pair.valueLength >= static_cast<int>(sizeof shortValue)) {
      longValue.resize(static_cast<size_t>(pair.valueLength) + 1);
      value = longValue.data();
    }
    const int valueLength =
        decodeEntities(pair.value, pair.valueLength, value, pair.valueLength + 1);
    list.appendBytes(pair.name, pair.nameLength, value, valueLength);
  }
}

int PXML::parse(const char* text) {
  complete_ = false;
  if (!text) return 0;
  int current = -1;
  int last = -1;
  PDynBuf decoded;
  const char* p = text;
  for (;;) {
    const char* run = p;  // the text run starts where the scan resumes
    const char* lt = std::strchr(p, '<');
    if (!lt) break;
    if (lt[1] == '!' && lt[2] == '-' && lt[3] == '-') {
      // A comment ends at the first "-->" after its opening, as in XML.
      const char* close = std::strstr(lt + 4, "-->");
      if (!close) break;
      p = close + 3;
      continue;
    }
    if (lt[1] == '!' && lt[2] >= 'A' && lt[2] <= 'Z') {
      // A declaration (<!DOCTYPE ...>, with an internal subset in brackets): passed over to its
      // end.
      int depth = 0;
      const char* q = lt + 2;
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
      const char* q = lt + 2;
      while (*q != '\0' && *q != '?' && q[1] != '>') ++q;
      if (*q == '\0') break;
      p = q;
      continue;
    }
    const char* gt = std::strchr(lt + 1, '>');
    if (!gt) break;
    bool closing = lt[1] == '/';
    bool endsWithSlash = gt[-1] == '/' && gt - 1 > lt;
    p = gt + 1;
    if (!closing) {
      const char* begin = lt + 1;
      const char* end = gt;
      trim(begin, end);
      int index = elements_.count();
      PXMLElement& e = elements_.appendSlot();
      e.index = index;
      e.parent = current;
      parseTag(e, begin, static_cast<int>(end - begin));
      linkChild(index);  // named first: the children's index by name takes it in
      current = last = index;
    }
    if (current < 0) continue;  // a closing tag while no element is open is passed over
    if (endsWithSlash) {
      elements_.at(last).setText("", 0);
    } else if (closing) {
      PXMLElement& e = elements_.at(last);
      if (!e.text) {
        const char* begin = run;
        const char* end = lt;
        trim(begin, end);
        int n = static_cast<int>(end - begin);
        // The run and a terminator go to the buffer and are decoded in place (decoding never
        // lengthens a text).
        decoded.clear();
        decoded.append(begin, n);
        decoded.append("", 1);
        int length = decodeEntities(decoded.data, n, decoded.data, n + 1);
        e.setText(decoded.data, length);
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
  return 0;
}
