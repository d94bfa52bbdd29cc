// Text-mode streams against a model of text-mode reading: the file's raw bytes and one offset in
// them. Every read, every answer of ftell and every end-of-file flag must be the model's, through
// block boundaries of the stream's buffer, CR LF pairs split across them and seeks into a pair.
#include "plat/File.h"

#include "plat/FileHandle.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Text-mode reading as the Windows C runtime does it: CR LF is one LF, any other byte (a lone CR,
// also the file's last byte) itself; ftell and fseek count bytes of the file.
struct TextModel {
  std::string raw;
  long pos = 0;
  bool eof = false;
  long lastCharStart = -1;  // where the character fgetc returned last began, for ungetc

  int getc() {
    if (pos >= static_cast<long>(raw.size())) {
      eof = true;
      return EOF;
    }
    lastCharStart = pos;
    const char c = raw[static_cast<size_t>(pos)];
    if (c == '\r' && pos + 1 < static_cast<long>(raw.size()) &&
        raw[static_cast<size_t>(pos) + 1] == '\n') {
      pos += 2;
      return '\n';
    }
    ++pos;
    return static_cast<unsigned char>(c);
  }
  std::string read(size_t n) {
    std::string out;
    int c;
    while (out.size() < n && (c = getc()) != EOF) out += static_cast<char>(c);
    return out;
  }
  // fgets: up to n - 1 characters, through the first LF; false when nothing was there.
  bool gets(size_t n, std::string* line) {
    line->clear();
    if (n == 1) return true;  // room for the terminating NUL only
    int c = 0;
    while (line->size() + 1 < n && (c = getc()) != EOF) {
      *line += static_cast<char>(c);
      if (c == '\n') break;
    }
    return !line->empty();
  }
  bool seek(long offset, int whence) {
    const long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos : long(raw.size());
    if (base + offset < 0) return false;
    pos = base + offset;
    eof = false;
    return true;
  }
};

std::string blockEdgeFile(uint32_t seed, size_t size, bool crLfOnly) {
  std::mt19937 g(seed);
  std::string s;
  while (s.size() < size) {
    const unsigned k = g() % 12;
    if (crLfOnly || k < 6) {
      s.append(g() % 90, static_cast<char>('a' + g() % 26));
      s += "\r\n";
    } else if (k == 6) {
      s += '\r';
    } else if (k == 7) {
      s += '\n';
    } else if (k == 8) {
      s += "\r\r\n";
    } else {
      s.append(g() % 40, static_cast<char>('A' + g() % 26));
    }
  }
  s.resize(size);
  // Pairs split by the raw blocks and the stream's buffer, lone CRs at their ends.
  for (size_t edge = 65535; edge + 2 < s.size(); edge += 65536) {
    s[edge - 1] = '\r';
    s[edge] = (edge / 65536) % 2 ? 'x' : '\n';
    s[edge + 1] = '\r';
    s[edge + 2] = '\n';
  }
  return s;
}

struct FileCase {
  const char* name;
  std::string raw;
};

std::vector<FileCase> modelFiles() {
  std::vector<FileCase> files;
  files.push_back({"mixed line ends, CR as the last byte", blockEdgeFile(1, 300001, false) + "\r"});
  files.push_back({"CR LF lines", blockEdgeFile(2, 262147, true)});
  std::string pairs;
  for (int i = 0; i < 100000; ++i) pairs += "\r\n";
  files.push_back({"nothing but CR LF", pairs});
  std::string letters(200003, 'q');
  for (size_t i = 0; i < letters.size(); i += 997) letters[i] = 'Q';
  files.push_back({"no line end at all", letters});
  return files;
}

// Offsets worth seeking to: block boundaries, the LF of pairs, the ends, anything.
long seekTarget(std::mt19937& g, const std::string& raw) {
  const long size = static_cast<long>(raw.size());
  switch (g() % 5) {
    case 0: {
      const long edges[] = {65535, 65536, 65537, 131071, 131072, 131073, 196607, 196608, 196609};
      return edges[g() % 9] + static_cast<long>(g() % 3) - 1;
    }
    case 1: {  // just after a CR
      if (raw.empty()) return 0;
      for (int tries = 0; tries < 50; ++tries) {
        const size_t at = g() % raw.size();
        if (raw[at] == '\r') return static_cast<long>(at) + 1;
      }
      return 0;
    }
    case 2:
      return size - static_cast<long>(g() % 4);
    default:
      return static_cast<long>(g() % (raw.size() + 10));
  }
}

size_t readSize(std::mt19937& g) {
  switch (g() % 4) {
    case 0:
      return 1 + g() % 8;
    case 1:
      return 1 + g() % 200;
    case 2:
      return 1 + g() % 5000;
    default:
      return 1 + g() % 70000;
  }
}

class PlatTextReadStreamTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  const std::string path = "C:\\Users\\stream.txt";

  void writeRaw(const std::string& bytes) {
    plat::FileHandle f(plat::openFile(path, "wb"));
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
    ASSERT_TRUE(f.close());
  }
  std::string readRaw() {
    plat::FileHandle f(plat::openFile(path, "rb"));
    EXPECT_TRUE(f);
    std::string out;
    char buf[4096];
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    return out;
  }

  // Runs `operations` random operations on the file through a stream of `mode` and the model,
  // comparing each result, ftell and the end-of-file flag.
  void runModel(const FileCase& file, const char* mode, int operations, uint32_t seed,
                bool withUngetc = true) {
    SCOPED_TRACE(std::string(file.name) + ", mode " + mode);
    writeRaw(file.raw);
    plat::FileHandle f(plat::openFile(path, mode));
    ASSERT_TRUE(f);
    FILE* s = f.get();
    TextModel model{file.raw};
    std::mt19937 g(seed);
    bool mayUnget = false;  // the last read was an fgetc that returned a character
    int lastChar = EOF;
    std::vector<char> buffer(70001);
    std::string trail;  // the last operations, for the failure message
    for (int op = 0; op < operations; ++op) {
      const unsigned kind = g() % 21;
      std::string what;
      if (kind < 5) {
        const size_t n = readSize(g);
        what = "fread " + std::to_string(n);
        const size_t got = std::fread(buffer.data(), 1, n, s);
        ASSERT_EQ(std::string(buffer.data(), got), model.read(n)) << trail << what;
        mayUnget = false;
      } else if (kind < 8) {
        const int n = 1 + static_cast<int>(g() % 150);
        what = "fgets " + std::to_string(n);
        std::string expected;
        const bool had = model.gets(static_cast<size_t>(n), &expected);
        const char* got = std::fgets(buffer.data(), n, s);
        ASSERT_EQ(got != nullptr, had) << trail << what;
        if (got) {
          ASSERT_EQ(std::string(got), expected) << trail << what;
        }
        mayUnget = false;
      } else if (kind < 11) {
        what = "fgetc";
        const int c = std::fgetc(s);
        ASSERT_EQ(c, model.getc()) << trail << what;
        mayUnget = c != EOF;
        lastChar = c;
        if (!withUngetc) mayUnget = false;
        if (mayUnget && g() % 2) {
          what += " ungetc";
          ASSERT_EQ(std::ungetc(c, s), c) << trail << what;
          model.pos = model.lastCharStart;
          model.eof = false;
          mayUnget = false;
        }
      } else if (kind == 11 && mayUnget) {
        what = "ungetc later";
        ASSERT_EQ(std::ungetc(lastChar, s), lastChar) << trail << what;
        model.pos = model.lastCharStart;
        model.eof = false;
        mayUnget = false;
      } else if (kind < 14) {
        const long target = seekTarget(g, model.raw);
        what = "fseek SET " + std::to_string(target);
        const bool ok = target >= 0;
        ASSERT_EQ(std::fseek(s, target, SEEK_SET), ok ? 0 : -1) << trail << what;
        model.seek(target, SEEK_SET);
        mayUnget = false;
      } else if (kind < 16) {
        long delta = static_cast<long>(g() % 7) - 3;
        if (g() % 2) delta = seekTarget(g, model.raw) - model.pos;
        what = "fseek CUR " + std::to_string(delta);
        const bool ok = model.pos + delta >= 0;
        ASSERT_EQ(std::fseek(s, delta, SEEK_CUR), ok ? 0 : -1) << trail << what;
        model.seek(delta, SEEK_CUR);
        mayUnget = false;
      } else if (kind == 16) {
        const long delta = -static_cast<long>(g() % 4);
        what = "fseek END " + std::to_string(delta);
        const bool ok = static_cast<long>(model.raw.size()) + delta >= 0;
        ASSERT_EQ(std::fseek(s, delta, SEEK_END), ok ? 0 : -1) << trail << what;
        model.seek(delta, SEEK_END);
        mayUnget = false;
      } else if (kind == 17) {
        what = "fflush";
        ASSERT_EQ(std::fflush(s), 0) << trail << what;
      } else if (kind == 20) {
        // Forward by exactly the characters the library holds: the cookie sees the same call as
        // for ftell (what the library keeps is read as the C library exposes it to gnulib's
        // freadahead).
        const long held = static_cast<long>(s->_IO_read_end - s->_IO_read_ptr);
        what = "fseek CUR held " + std::to_string(held);
        ASSERT_EQ(std::fseek(s, held, SEEK_CUR), 0) << trail << what;
        model.seek(held, SEEK_CUR);
        mayUnget = false;
      } else {
        what = "ftell";  // and another one below: a question twice in a row changes nothing
      }
      trail += what + "; ";
      if (trail.size() > 600) trail.erase(0, trail.size() - 600);
      ASSERT_EQ(std::ftell(s), model.pos) << trail;
      ASSERT_EQ(std::feof(s) != 0, model.eof) << trail;
      ASSERT_FALSE(std::ferror(s)) << trail;
    }
  }
};

TEST_F(PlatTextReadStreamTest, RandomOperationsMatchTheTextModeModel) {
  uint32_t seed = 7;
  for (const FileCase& file : modelFiles()) {
    runModel(file, "rt", 3000, ++seed);
    runModel(file, "r", 1500, ++seed);
  }
}

// Streams that also write read one character at a time, which must agree with the model too (but
// for ftell after ungetc: there the LF of a CR LF pair counts one byte).
TEST_F(PlatTextReadStreamTest, ReadWriteStreamsMatchTheTextModeModel) {
  std::vector<FileCase> files = modelFiles();
  for (FileCase& file : files) file.raw.resize(140000);
  runModel(files[0], "r+t", 200, 99, false);
  runModel(files[1], "a+t", 200, 100, false);
}

TEST_F(PlatTextReadStreamTest, SmallFilesAndTheirEnds) {
  const char* const cases[] = {"", "\r", "\n", "\r\n", "a\r", "\r\r", "\r\n\r", "x\r\ny"};
  for (const char* raw : cases) {
    for (uint32_t seed = 1; seed <= 3; ++seed) runModel({"small", raw}, "rt", 60, seed);
  }
}

// Seeks to every offset near the buffer's block boundaries, also between the CR and the LF of a
// pair, each followed by reads that cross the boundary.
TEST_F(PlatTextReadStreamTest, SeeksAroundBlockBoundariesReadFromThere) {
  std::string raw(200000, 'z');
  for (size_t i = 0; i + 1 < raw.size(); i += 9) {
    raw[i] = '\r';
    raw[i + 1] = '\n';
  }
  raw[65534] = '\r';  // a pair over the first block boundary
  raw[65535] = '\n';
  raw[131071] = '\r';  // a lone CR at the second
  raw[131072] = 'y';
  writeRaw(raw);
  plat::FileHandle f(plat::openFile(path, "rt"));
  ASSERT_TRUE(f);
  TextModel model{raw};
  std::vector<char> buffer(70000);
  for (long at : {65533L, 65534L, 65535L, 65536L, 65537L, 131070L, 131071L, 131072L, 131073L, 8L,
                  9L, 10L, 0L, 199999L, 200000L}) {
    for (int whence : {SEEK_SET, SEEK_CUR, SEEK_END}) {
      const long offset = whence == SEEK_SET   ? at
                          : whence == SEEK_CUR ? at - model.pos
                                               : at - long(raw.size());
      SCOPED_TRACE(std::to_string(at) + " whence " + std::to_string(whence));
      ASSERT_EQ(std::fseek(f.get(), offset, whence), 0);
      model.seek(offset, whence);
      EXPECT_EQ(std::ftell(f.get()), at);
      const size_t got = std::fread(buffer.data(), 1, 3, f.get());
      EXPECT_EQ(std::string(buffer.data(), got), model.read(3));
      EXPECT_EQ(std::ftell(f.get()), model.pos);
      const size_t more = std::fread(buffer.data(), 1, buffer.size(), f.get());
      EXPECT_EQ(std::string(buffer.data(), more), model.read(buffer.size()));
      EXPECT_EQ(std::ftell(f.get()), model.pos);
    }
  }
}

// After ungetc of a character other than the one read, that character comes back first and each
// pushed-back character counts one byte back from the next character's offset; a seek or a flush
// then goes on from the file's bytes as they are.
TEST_F(PlatTextReadStreamTest, UngetcOfAnotherCharacter) {
  std::string raw;
  for (int i = 0; i < 20000; ++i) raw += "line " + std::to_string(i) + "\r\n";
  writeRaw(raw);
  plat::FileHandle f(plat::openFile(path, "rt"));
  ASSERT_TRUE(f);
  char line[64];
  for (int i = 0; i < 5000; ++i) ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  const long at = static_cast<long>(raw.find("line 5000"));
  ASSERT_EQ(std::ftell(f.get()), at);
  ASSERT_EQ(std::ungetc('#', f.get()), '#');
  ASSERT_EQ(std::ungetc('!', f.get()), '!');
  EXPECT_EQ(std::ftell(f.get()), at - 2);
  EXPECT_EQ(std::fgetc(f.get()), '!');
  EXPECT_EQ(std::ftell(f.get()), at - 1);
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "#line 5000\n");
  EXPECT_EQ(std::ftell(f.get()), at + 11);

  // A flush drops the pushed-back characters; a relative seek counts them as bytes back.
  ASSERT_EQ(std::ungetc('@', f.get()), '@');
  EXPECT_EQ(std::ftell(f.get()), at + 10);
  ASSERT_EQ(std::fflush(f.get()), 0);
  EXPECT_EQ(std::ftell(f.get()), at + 11);
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "line 5001\n");
  ASSERT_EQ(std::ungetc('%', f.get()), '%');
  ASSERT_EQ(std::fseek(f.get(), 0, SEEK_CUR), 0);
  EXPECT_EQ(std::ftell(f.get()), at + 21);
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "\n");
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "line 5002\n");
  ASSERT_EQ(std::ungetc('&', f.get()),
            '&');  // closing with it pending leaks and frees nothing wrong
}

// A flush leaves what was read in the buffer: the LF of a pair pushed back after it is still the
// pair, and ftell the offset of its CR.
TEST_F(PlatTextReadStreamTest, UngetcAfterAFlushGivesBackTheWholePair) {
  const std::string raw = "first\r\nsecond\r\nthird\r\n";
  writeRaw(raw);
  plat::FileHandle f(plat::openFile(path, "rt"));
  ASSERT_TRUE(f);
  char line[16];
  ASSERT_NE(std::fgets(line, 6, f.get()), nullptr);  // "first"
  ASSERT_EQ(std::fgetc(f.get()), '\n');
  ASSERT_EQ(std::fflush(f.get()), 0);
  EXPECT_EQ(std::ftell(f.get()), 7);
  ASSERT_EQ(std::ungetc('\n', f.get()), '\n');
  EXPECT_EQ(std::ftell(f.get()), 5);
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "\n");
  ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
  EXPECT_STREQ(line, "second\n");
  EXPECT_EQ(std::ftell(f.get()), 15);
}

// A pipe reads as text, and has no offset to tell or seek to.
TEST_F(PlatTextReadStreamTest, APipeReadsButHasNoOffset) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string raw = "one\r\ntwo\r";
  ASSERT_EQ(::write(ends[1], raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
  ::close(ends[1]);
  plat::FileHandle f(plat::openFile("Z:\\proc\\self\\fd\\" + std::to_string(ends[0]), "rt"));
  ::close(ends[0]);
  ASSERT_TRUE(f);
  char buf[32];
  ASSERT_EQ(std::fread(buf, 1, 2, f.get()), 2u);
  errno = 0;
  EXPECT_EQ(std::ftell(f.get()), -1);
  EXPECT_EQ(errno, ESPIPE);
  EXPECT_EQ(std::fseek(f.get(), 0, SEEK_SET), -1);
  EXPECT_EQ(std::string(buf, std::fread(buf, 1, sizeof buf, f.get())), "e\ntwo\r");
}

// A stream that reads and writes writes where its reader stopped, each LF as CR LF.
TEST_F(PlatTextReadStreamTest, ReadWriteStreamWritesWhereTheReaderStopped) {
  std::string raw;
  for (int i = 0; i < 3000; ++i) raw += "row " + std::to_string(i) + "\r\n";
  writeRaw(raw);
  {
    plat::FileHandle f(plat::openFile(path, "r+t"));
    ASSERT_TRUE(f);
    char line[64];
    for (int i = 0; i < 1000; ++i) ASSERT_NE(std::fgets(line, sizeof line, f.get()), nullptr);
    ASSERT_EQ(std::fgetc(f.get()), 'r');
    const long at = std::ftell(f.get());
    ASSERT_EQ(at, static_cast<long>(raw.find("row 1000") + 1));
    ASSERT_EQ(std::fseek(f.get(), 0, SEEK_CUR), 0);
    ASSERT_EQ(std::fputs("W\nV", f.get()), 1);
    EXPECT_EQ(std::ftell(f.get()), at + 4);
    ASSERT_TRUE(f.close());
    std::string expected = raw;
    expected.replace(static_cast<size_t>(at), 4, "W\r\nV");
    EXPECT_EQ(readRaw(), expected);
  }
  {
    plat::FileHandle f(plat::openFile(path, "rt"));  // the stream that only reads refuses writes
    ASSERT_TRUE(f);
    EXPECT_EQ(std::fputs("x", f.get()), EOF);
    EXPECT_TRUE(std::ferror(f.get()));
  }
}

}  // namespace
