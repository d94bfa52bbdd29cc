// How the stream keeps its offsets exact.
//
// The cookie read fills the C library's buffer with translated characters, a buffer at a time
// (sixteen or thirty-two bytes a step), and keeps for the chunk it delivered last the file offset
// of its first character and the chunk indices where a CR LF became one LF, so that the file offset
// of any character of the chunk is start + index + (pairs before it).
//
// The library assumes one file byte per character in three places, and each is kept from acting:
//  - It asks the cookie for the offset (seek 0 from the current position) and subtracts the
//    characters it has not handed out yet. The cookie answers the exact offset of the next
//    character plus those characters, so the difference is exact. A relative seek of n reaches the
//    cookie as n minus those characters and gets the exact offset plus n.
//  - Its seek within the buffer needs its own record of the offset, which the cookie streams of
//    the library forget at every seek and the cookie read forgets at every read.
//  - An absolute seek goes to a block boundary and reads the bytes up to the target into the
//    buffer as if they were as many characters. The cookie's absolute seek leaves the get area in
//    a state the library's own reading never makes (all its pointers at the buffer's end); a read
//    that finds this state answers 0 without consuming, and the library then seeks the rest from
//    the boundary relative to the current position, which is exact.
//
// A seek 0 from the current position is either a question (ftell, the buffer stays) or a seek
// (fseek forward by exactly the characters still buffered, the buffer is dropped); the library
// calls the cookie the same way for both. The cookie answers the same offset to both and stays
// where it is; at its next call it tells the two apart by what the library did meanwhile: a seek
// emptied the get area (its end is no longer the chunk's end) and recorded the answer as the
// library's offset, a question did neither. Only then does the cookie move to the answer.

#include "plat/TextReadStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

constexpr size_t kStreamBufferSize = 65536;  // the library's buffer of translated characters
constexpr size_t kRawBlockSize = 65536;      // raw bytes read from the file at a time
constexpr off64_t kUnknownOffset = -1;       // the library's record of "offset not known"

struct TextReader {
  int fd = -1;
  bool seekable = true;  // not a pipe
  FILE* stream = nullptr;
  void (*onClose)(const FILE*) = nullptr;
  std::unique_ptr<char[]> buffer{new char[kStreamBufferSize]};

  // Raw bytes read ahead: raw[rawStart, rawEnd) are the file's bytes from offset `pos`, the next
  // byte to translate.
  std::unique_ptr<char[]> raw{new char[kRawBlockSize]};
  size_t rawStart = 0;
  size_t rawEnd = 0;
  off64_t pos = 0;

  // The chunk delivered last, while the library still reads it (null otherwise). Its end is at
  // the file offset `pos`.
  const char* chunkBase = nullptr;
  size_t chunkLength = 0;
  off64_t chunkStart = 0;
  // The indices in the chunk where a CR LF became LF, ascending.
  std::unique_ptr<uint16_t[]> pairs{new uint16_t[kStreamBufferSize]};
  size_t pairCount = 0;

  // An offset answered to a seek 0 from the current position that differs from `pos`: the
  // library took it either as an answer or as the place it seeked to.
  bool answerPending = false;
  off64_t answer = 0;
};

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The library's main get area: the characters of the buffer. While characters pushed back by
// ungetc are read from an area of their own, the main area waits in the save pointers.
struct GetArea {
  const char* next;
  const char* end;
  bool pushedBack;
};

GetArea mainGetArea(const FILE* s) {
  if (address(s->_IO_read_ptr) >= address(s->_IO_buf_base) &&
      address(s->_IO_read_ptr) <= address(s->_IO_buf_end))
    return {s->_IO_read_ptr, s->_IO_read_end, false};
  return {s->_IO_save_base, s->_IO_save_end, true};
}

// The get area an absolute seek leaves for the library's read of the bytes up to its target.
bool atSeekMarker(const FILE* s) {
  return s->_IO_buf_end != s->_IO_buf_base && s->_IO_read_base == s->_IO_buf_end &&
         s->_IO_read_ptr == s->_IO_buf_end && s->_IO_read_end == s->_IO_buf_end;
}

void setSeekMarker(FILE* s) {
  s->_IO_read_base = s->_IO_read_ptr = s->_IO_read_end = s->_IO_buf_end;
}

const char* chunkEnd(const TextReader& r) { return r.chunkBase + r.chunkLength; }

// The file offset of the character at `at` in the delivered chunk.
off64_t offsetInChunk(const TextReader& r, const char* at) {
  const size_t index = static_cast<size_t>(at - r.chunkBase);
  const uint16_t* pairs = r.pairs.get();
  const auto before = std::lower_bound(pairs, pairs + r.pairCount, index) - pairs;
  return r.chunkStart + static_cast<off64_t>(index) + before;
}

void dropChunk(TextReader& r) {
  r.chunkBase = nullptr;
  r.chunkLength = 0;
  r.pairCount = 0;
}

bool moveTo(TextReader& r, off64_t target) {
  if (::lseek64(r.fd, target, SEEK_SET) < 0) return false;
  r.rawStart = r.rawEnd = 0;
  r.pos = target;
  return true;
}

// Brings the cookie up to what the library did since the cookie's last call. `reading`: the
// library reads anew, its get area used up or emptied.
void catchUp(TextReader& r, bool reading) {
  if (!r.chunkBase) return;
  bool dropped = reading;
  bool seeked;  // the library took the pending answer as its offset after a seek
  if (reading) {
    seeked = r.stream->_offset != kUnknownOffset;
  } else {
    dropped = mainGetArea(r.stream).end != chunkEnd(r);
    seeked = dropped;
  }
  if (r.answerPending && seeked) moveTo(r, r.answer);
  r.answerPending = false;
  if (dropped) dropChunk(r);
}

// Reads raw bytes behind the ones waiting (at most one, moved to the front); 0 at the end of the
// file, -1 on an error.
ssize_t fill(TextReader& r) {
  const size_t waiting = r.rawEnd - r.rawStart;
  if (waiting > 0 && r.rawStart > 0) std::memmove(r.raw.get(), r.raw.get() + r.rawStart, waiting);
  r.rawStart = 0;
  r.rawEnd = waiting;
  ssize_t n;
  do {
    n = ::read(r.fd, r.raw.get() + r.rawEnd, kRawBlockSize - r.rawEnd);
  } while (n < 0 && errno == EINTR);
  if (n > 0) r.rawEnd += static_cast<size_t>(n);
  return n;
}

#if defined(__SSE2__)
// The bulk of a translation, a block of bytes at a time while two blocks and a byte are there to
// look at and two blocks of characters fit: the block is stored as it is, then again from the
// byte after the CR of each pair in it, one character further back each time. Notes the pairs;
// answers the characters produced and moves `in` past the bytes taken.
template <typename Block>
inline __attribute__((always_inline)) size_t collapseBlocksOf(const char*& in, const char* inEnd,
                                                              char* out, size_t produced,
                                                              size_t limit, uint16_t* pairs,
                                                              size_t& pairCount) {
  constexpr size_t kBlock = Block::kSize;
  while (limit - produced >= 2 * kBlock && static_cast<size_t>(inEnd - in) > 2 * kBlock) {
    uint64_t drop = Block::pairStarts(in);
    Block::copy(out + produced, in);
    size_t dropped = 0;
    while (drop != 0) {
      const size_t at = static_cast<size_t>(__builtin_ctzll(drop));
      drop &= drop - 1;
      pairs[pairCount++] = static_cast<uint16_t>(produced + at - dropped);
      Block::copy(out + produced + at - dropped, in + at + 1);
      ++dropped;
    }
    produced += kBlock - dropped;
    in += kBlock;
  }
  return produced;
}

struct Sse2Block {
  static constexpr size_t kSize = 16;
  static uint64_t pairStarts(const char* in) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(next, _mm_set1_epi8('\n')))));
  }
  static void copy(char* to, const char* from) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
  }
};

struct Avx2Block {
  static constexpr size_t kSize = 32;
  __attribute__((target("avx2"))) static uint64_t pairStarts(const char* in) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 1));
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                              _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n')))));
  }
  __attribute__((target("avx2"))) static void copy(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
};

__attribute__((target("avx2"))) size_t collapseAvx2(const char*& in, const char* inEnd, char* out,
                                                    size_t produced, size_t limit, uint16_t* pairs,
                                                    size_t& pairCount) {
  return collapseBlocksOf<Avx2Block>(in, inEnd, out, produced, limit, pairs, pairCount);
}

size_t collapseBlocks(const char*& in, const char* inEnd, char* out, size_t produced, size_t limit,
                      uint16_t* pairs, size_t& pairCount) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return collapseAvx2(in, inEnd, out, produced, limit, pairs, pairCount);
  return collapseBlocksOf<Sse2Block>(in, inEnd, out, produced, limit, pairs, pairCount);
}
#endif

// Translates raw bytes into at most `limit` characters at `out`, noting the pairs; the number of
// characters, 0 at the end of the file, -1 on an error with nothing delivered.
ssize_t translate(TextReader& r, char* out, size_t limit) {
  size_t produced = 0;
  while (produced == 0) {
    const size_t waiting = r.rawEnd - r.rawStart;
    if (waiting == 0 || (waiting == 1 && r.raw[r.rawStart] == '\r')) {
      const ssize_t n = fill(r);
      if (n < 0) return -1;
      if (n == 0) {
        if (waiting == 1) {  // a CR as the very last byte stays a CR
          out[produced++] = '\r';
          ++r.rawStart;
          ++r.pos;
        }
        break;
      }
    }
    const char* in = r.raw.get() + r.rawStart;
    const char* const inEnd = r.raw.get() + r.rawEnd;
#if defined(__SSE2__)
    produced = collapseBlocks(in, inEnd, out, produced, limit, r.pairs.get(), r.pairCount);
#endif
    while (produced < limit && in < inEnd) {
      const size_t span = std::min(limit - produced, static_cast<size_t>(inEnd - in));
      const char* cr = static_cast<const char*>(std::memchr(in, '\r', span));
      const size_t run = cr ? static_cast<size_t>(cr - in) : span;
      std::memcpy(out + produced, in, run);
      produced += run;
      in += run;
      if (!cr) continue;
      if (in + 1 == inEnd) break;  // the next byte decides: the CR waits for it
      if (in[1] == '\n') {
        r.pairs[r.pairCount++] = static_cast<uint16_t>(produced);
        out[produced++] = '\n';
        in += 2;
      } else {
        out[produced++] = '\r';
        ++in;
      }
    }
    const size_t consumed = static_cast<size_t>(in - (r.raw.get() + r.rawStart));
    r.rawStart += consumed;
    r.pos += static_cast<off64_t>(consumed);
  }
  return static_cast<ssize_t>(produced);
}

ssize_t textReaderRead(void* cookie, char* out, size_t size) {
  auto& r = *static_cast<TextReader*>(cookie);
  FILE* s = r.stream;
  if (atSeekMarker(s)) return 0;  // the library's read after an absolute seek: see above
  catchUp(r, true);
  const off64_t start = r.pos;
  r.pairCount = 0;
  const size_t limit = std::min(size, kStreamBufferSize);
  const ssize_t n = limit == 0 ? 0 : translate(r, out, limit);
  s->_offset = kUnknownOffset;
  if (n > 0) {
    r.chunkBase = out;
    r.chunkLength = static_cast<size_t>(n);
    r.chunkStart = start;
  } else {
    dropChunk(r);
  }
  return n;
}

int textReaderSeek(void* cookie, off64_t* offset, int whence) {
  auto& r = *static_cast<TextReader*>(cookie);
  FILE* s = r.stream;
  if (!r.seekable) {
    errno = ESPIPE;
    return -1;
  }
  catchUp(r, false);
  if (whence == SEEK_SET) {
    if (*offset < 0) {
      errno = EINVAL;
      return -1;
    }
    if (!moveTo(r, *offset)) return -1;
    dropChunk(r);
    setSeekMarker(s);
    return 0;
  }
  if (whence == SEEK_END) {
    const off64_t target = ::lseek64(r.fd, *offset, SEEK_END);
    if (target < 0) return -1;
    r.rawStart = r.rawEnd = 0;
    r.pos = target;
    dropChunk(r);
    *offset = target;
    return 0;
  }
  if (whence != SEEK_CUR) {
    errno = EINVAL;
    return -1;
  }
  // The library counts from the end of its main get area, one byte per character.
  const GetArea area = mainGetArea(s);
  const off64_t buffered = area.end - area.next;
  const off64_t here = r.chunkBase ? offsetInChunk(r, area.next) : r.pos - buffered;
  const off64_t target = here + buffered + *offset;
  if (*offset == 0) {  // a question, or a seek past the buffered characters: see above
    if (r.chunkBase && target != r.pos) {
      r.answerPending = true;
      r.answer = target;
    }
    *offset = target;
    return 0;
  }
  if (area.pushedBack) {
    // Only a flush of the stream seeks while pushed-back characters wait; it keeps the main get
    // area, which goes on where the cookie stands.
    *offset = target;
    return 0;
  }
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  const bool toNext = *offset == -buffered;  // a flush: the library keeps what it handed out
  if (!moveTo(r, target)) return -1;
  if (toNext && r.chunkBase) {
    r.chunkLength = static_cast<size_t>(area.next - r.chunkBase);
  } else {
    dropChunk(r);
  }
  *offset = target;
  return 0;
}

int textReaderClose(void* cookie) {
  std::unique_ptr<TextReader> r(static_cast<TextReader*>(cookie));
  if (r->onClose) r->onClose(r->stream);
  return ::close(r->fd);
}

}  // namespace

FILE* openTextReadStream(int fd, void (*onClose)(const FILE*)) {
  auto reader = std::make_unique<TextReader>();
  reader->fd = fd;
  reader->seekable = ::lseek64(fd, 0, SEEK_CUR) >= 0;
  reader->onClose = onClose;
  cookie_io_functions_t io{textReaderRead, nullptr, textReaderSeek, textReaderClose};
  FILE* fp = ::fopencookie(reader.get(), "r", io);
  if (!fp) return nullptr;
  reader->stream = fp;
  std::setvbuf(fp, reader->buffer.get(), _IOFBF, kStreamBufferSize);
  reader.release();  // the stream owns it now: textReaderClose
  return fp;
}

}  // namespace plat
