#include "plat/TextRead.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Bytes a whole-file read grows by when the file turns out longer than its size said.
constexpr size_t kReadGrowth = 65536;
// Bytes of a line buffer that a thread keeps between lines.
constexpr size_t kLineBufferKept = 65536;
// Bytes the collapse takes at once: it moves them down as a block while its output lags that far
// behind its input, so that a block written never covers a byte still to be read.
constexpr size_t kBlock = 16;

// Whether the collapse moves blocks with the processor's 16-byte instructions.
#if defined(__SSE2__)
constexpr bool kByBlocks = true;
#else
constexpr bool kByBlocks = false;
#endif

// The line buffer of readTextLine, grown by getdelim.
struct LineBuffer {
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data); }
  void shrink() {
    if (capacity <= kLineBufferKept) return;
    std::free(data);
    data = nullptr;
    capacity = 0;
  }
  char* data = nullptr;
  size_t capacity = 0;
};

}  // namespace

size_t collapseCrLf(char* data, size_t size) {
  // Nothing moves before the first CR. From there on, while the output lags less than a block
  // behind the input, each run from a CR to the next moves down whole (without the CR when it is
  // the CR of a pair). Then the bytes go down a block at a time (below), and the last ones one by
  // one.
  const void* firstCr = std::memchr(data, '\r', size);
  if (!firstCr) return size;
  size_t in = static_cast<size_t>(static_cast<const char*>(firstCr) - data);  // at a CR
  size_t out = in;
  while (in < size && (!kByBlocks || in - out < kBlock)) {
    const size_t from = in + 1 < size && data[in + 1] == '\n' ? in + 1 : in;
    const void* nextCr =
        from + 1 < size ? std::memchr(data + from + 1, '\r', size - from - 1) : nullptr;
    const size_t to = nextCr ? static_cast<size_t>(static_cast<const char*>(nextCr) - data) : size;
    std::memmove(data + out, data + from, to - from);
    out += to - from;
    in = to;
  }
#if defined(__SSE2__)
  // A block holds the pairs whose CR is among its 16 bytes (the LF may be the next block's first).
  // With one pair or none, two overlapping stores write it: the whole block, then from the pair's
  // place (or from its last byte) the bytes behind the CR; no branch depends on where lines end.
  // A block with several pairs takes one more store per pair: each writes the bytes behind its CR
  // over the tail of the one before. The stores reach 31 bytes past the output, which stays below
  // the bytes any later load of the block reads while the output lags a block behind.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (size - in >= 2 * kBlock) {
    const char* from = data + in;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 1));
    const unsigned pairs = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(after, lf))));
    if (pairs & (pairs - 1)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out), block);
      size_t dropped = 0;
      for (unsigned rest = pairs; rest != 0; rest &= rest - 1, ++dropped) {
        const size_t at = static_cast<size_t>(__builtin_ctz(rest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out + at - dropped),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + 1)));
      }
      out += kBlock - dropped;
      in += kBlock;
      continue;
    }
    const size_t cut = pairs != 0;
    const size_t at = static_cast<size_t>(__builtin_ctz(pairs | 0x8000u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out), block);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + out + at),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at + cut)));
    out += kBlock - cut;
    in += kBlock;
  }
#endif
  for (; in < size; ++in) {
    const char c = data[in];
    data[out] = c;
    if (c != '\r' || in + 1 == size || data[in + 1] != '\n') ++out;
  }
  return out;
}

bool readTextFile(std::string_view windowsPath, std::string& out) {
  FileHandle file(openFile(windowsPath, "rb"));
  if (!file) return false;
  const size_t kept = out.size();
  // The file's size is only the first guess (a file may grow while it is read, and some report no
  // size at all): the read goes on until the end, and one byte more than the size lets the first
  // read find the end without growing the text.
  size_t expected = 0;
  struct stat st;
  if (::fstat(streamDescriptor(file.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    expected = static_cast<size_t>(st.st_size);
  }
  size_t have = kept;
  out.resize(kept + expected + 1);
  for (;;) {
    if (have == out.size()) out.resize(out.size() + std::max(out.size() - kept, kReadGrowth));
    const size_t got = std::fread(&out[have], 1, out.size() - have, file.get());
    if (got == 0) break;
    have += got;
  }
  if (std::ferror(file.get())) {
    const int err = errno;
    out.resize(kept);
    setLastErrorFromErrno(err);
    errno = err;
    return false;
  }
  out.resize(kept + collapseCrLf(&out[kept], have - kept));
  return true;
}

bool readTextLine(FILE* binaryStream, std::string& line, bool* ended) {
  line.clear();
  if (ended) *ended = false;
  if (!binaryStream) return false;
  // The C library takes the line out of the stream's buffer in blocks; it lands in a buffer each
  // thread keeps for its next line (one that grew for a very long line is given back).
  thread_local LineBuffer buffer;
  const ssize_t got = ::getdelim(&buffer.data, &buffer.capacity, '\n', binaryStream);
  if (got <= 0) {
    buffer.shrink();
    return false;
  }
  size_t length = static_cast<size_t>(got);
  const bool lineFeed = buffer.data[length - 1] == '\n';
  if (lineFeed) {
    --length;
    if (length > 0 && buffer.data[length - 1] == '\r') --length;
  }
  line.assign(buffer.data, length);
  buffer.shrink();
  if (ended) *ended = lineFeed;
  return true;
}

}  // namespace plat
