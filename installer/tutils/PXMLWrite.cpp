// Writing XML: the element layout, escaping and the two targets (a file, a stream).
#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include "tutils/FileReplacement.h"
#include "tutils/PStream.h"
#include "tutils/PXML.h"

namespace {

// Texts up to this length are escaped into the writer's own buffer, longer ones into a heap block.
const int kEscapeInline = 1023;
const int kEscapeBufferSize = 6144;
// Pieces shorter than this are formatted into the writer's own buffer for a stream.
const int kFormatBufferSize = 4096;

// Every byte escapes to at most this many.
const int kEscapeFactor = 6;

// The writer's buffers belong to the writing thread, so documents on different threads may be
// written at the same time.
thread_local char tEscapeBuffer[kEscapeBufferSize];
thread_local char tFormatBuffer[kFormatBufferSize];

// The blanks the reader trims around a text.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* entityFor(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    case '>':
      return "&gt;";
    default:
      return nullptr;
  }
}

// An escaped copy of a text: in the writer's buffer for short texts, in a heap block otherwise.
class Escaped {
 public:
  Escaped(const char* text, int length) {
    if (length < 0) length = 0;
    char* out = tEscapeBuffer;
    int size = kEscapeBufferSize;
    if (length > kEscapeInline) {
      size = kEscapeFactor * length + 1;
      heap_.reset(new char[static_cast<size_t>(size)]);
      out = heap_.get();
    }
    PXML::escapeText(out, size, text, length);
    text_ = out;
  }
  const char* text() const { return text_; }

 private:
  std::unique_ptr<char[]> heap_;
  const char* text_ = nullptr;
};

}  // namespace

class PXML::Output {
 public:
  explicit Output(FILE* file) : file_(file) {}
  explicit Output(PStream* stream) : stream_(stream) {}
  FILE* file_ = nullptr;
  PStream* stream_ = nullptr;
};

int PXML::escapeText(char* out, int size, const char* text, int length) {
  if (!out || size < 1) return 0;
  int n = 0;
  for (int i = 0; text && i < length; ++i) {
    const char* entity = entityFor(text[i]);
    if (entity) {
      int e = static_cast<int>(std::strlen(entity));
      if (n + e > size - 1) break;
      std::memcpy(out + n, entity, static_cast<size_t>(e));
      n += e;
    } else {
      if (n + 1 > size - 1) break;
      out[n++] = text[i];
    }
  }
  out[n] = '\0';
  return n;
}

int PXML::emit(Output& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = 0;
  if (out.file_) {
    result = std::vfprintf(out.file_, format, args) < 0 ? 1 : 0;
  } else if (out.stream_) {
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
      result = 1;
    } else {
      std::unique_ptr<char[]> heap;
      char* text = tFormatBuffer;
      if (length >= kFormatBufferSize) {
        heap.reset(new char[static_cast<size_t>(length) + 1]);
        text = heap.get();
      }
      std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
      uint32_t written = 0;
      int rc = out.stream_->write(text, static_cast<uint32_t>(length), &written);
      // A stream that took only part of the piece has failed as well.
      result = (rc != 0 || written != static_cast<uint32_t>(length)) ? 1 : 0;
    }
  } else {
    result = 1;
  }
  va_end(args);
  return result;
}

int PXML::writeElement(Output& out, int index, int depth,
                       const std::vector<std::vector<int>>& children) {
  // Depth first without recursion, so that no document is too deep to be written: each open
  // element keeps the next of its children to write.
  struct Open {
    int index;
    size_t next;
  };
  std::vector<Open> open;
  auto start = [&](int i) -> int {
    const PXMLElement& e = elements_.at(i);
    const int level = depth + static_cast<int>(open.size());
    if (emit(out, "%*s<%s", level, "", e.name)) return 1;
    if (e.attributes) {
      for (const PXMLAttribute& a : e.attributes->pairs) {
        const char* value = a.value ? a.value : "";  // a value set to nothing is written empty
        Escaped escaped(value, static_cast<int>(std::strlen(value)));
        if (emit(out, " %s=\"%s\"", a.name, escaped.text())) return 1;
      }
    }
    if (emit(out, ">")) return 1;
    if (!children[static_cast<size_t>(i)].empty() && emit(out, "\n")) return 1;
    open.push_back({i, 0});
    return 0;
  };
  auto finish = [&]() -> int {
    const int i = open.back().index;
    open.pop_back();
    const PXMLElement& e = elements_.at(i);
    const int level = depth + static_cast<int>(open.size());
    if (!children[static_cast<size_t>(i)].empty()) {
      if (emit(out, "%*s", level, "")) return 1;
    } else if (e.text && e.textLength > 0) {
      // Blanks at either end of the text are written as references: the reader trims the blanks
      // around a text before it decodes it, so a value that begins or ends with a space (or a line
      // break) comes back whole.
      int first = 0;
      int end = e.textLength;
      while (first < end && isBlank(e.text[first])) ++first;
      while (end > first && isBlank(e.text[end - 1])) --end;
      for (int k = 0; k < first; ++k) {
        if (emit(out, "&#%d;", e.text[k])) return 1;
      }
      Escaped escaped(e.text + first, end - first);
      if (emit(out, "%s", escaped.text())) return 1;
      for (int k = end; k < e.textLength; ++k) {
        if (emit(out, "&#%d;", e.text[k])) return 1;
      }
    }
    return emit(out, "</%s>\n", e.name);
  };
  if (start(index)) return 1;
  while (!open.empty()) {
    Open& top = open.back();
    const std::vector<int>& kids = children[static_cast<size_t>(top.index)];
    if (top.next < kids.size()) {
      if (start(kids[top.next++])) return 1;
    } else if (finish()) {
      return 1;
    }
  }
  return 0;
}

int PXML::writeTopLevel(Output& out) {
  // The children of every element, in index order, gathered once for the whole document.
  std::vector<std::vector<int>> children(static_cast<size_t>(elements_.count()));
  for (int i = 0; i < elements_.count(); ++i) {
    int parent = elements_.at(i).parent;
    if (parent >= 0 && parent < i) children[static_cast<size_t>(parent)].push_back(i);
  }
  for (int i = 0; i < elements_.count(); ++i) {
    if (elements_.at(i).parent != -1) continue;
    if (writeElement(out, i, 0, children)) return 1;
  }
  return 0;
}

int PXML::saveFile(const char* path) {
  TUtils::FileReplacement file;
  if (!file.open(path, "wt")) return -1;
  Output out(file.stream());
  if (writeTopLevel(out)) return 1;  // the replacement discards the partial file
  int rc = file.commit();
  if (rc == TUtils::FileReplacement::kCommitted) return 0;
  return rc == TUtils::FileReplacement::kWriteFailed ? 1 : -1;
}

int PXML::saveStream(PStream* stream) {
  if (!stream) return 1;
  if (!stream->isOpen()) {
    if (stream->open() != 0) return 1;
    if (stream->writeText("") != 0) {
      stream->close();
      return 1;
    }
  }
  Output out(stream);
  int result = writeTopLevel(out);
  if (stream->close() != 0) result = 1;
  return result;
}
