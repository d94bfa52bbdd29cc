#include "plat/TextRead.h"

#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileHandle.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PlatTextReadTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  const std::string path = "C:\\Users\\text file.txt";

  void writeRaw(const std::string& bytes) {
    plat::FileHandle f(plat::openFile(path, "wb"));
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
    ASSERT_TRUE(f.close());
  }
  // The file through a text-mode stream, the reading every helper must give byte for byte.
  std::string readThroughTextStream() {
    plat::FileHandle f(plat::openFile(path, "rt"));
    EXPECT_TRUE(f);
    std::string out;
    char buf[509];
    size_t n;
    while (f && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
    return out;
  }
  // The lines of the file with readTextLine, each followed by LF when it ended with one.
  std::string readLinesJoined(std::vector<std::string>* lines = nullptr) {
    plat::FileHandle f(plat::openFile(path, "rb"));
    EXPECT_TRUE(f);
    std::string joined;
    std::string line;
    bool ended = false;
    while (plat::readTextLine(f.get(), line, &ended)) {
      if (lines) lines->push_back(line);
      joined += line;
      if (ended) joined += '\n';
    }
    EXPECT_TRUE(line.empty());
    EXPECT_FALSE(std::ferror(f.get()));
    return joined;
  }
};

using namespace std::string_literals;

// The helpers read the cases exactly as the text-mode stream does: CR LF pairs across the
// eight-byte words the collapse works on, runs of CRs, lone CRs at either end, NUL bytes.
TEST_F(PlatTextReadTest, WholeFilesAndLinesReadAsTheTextModeStreamReadsThem) {
  struct Case {
    const char* name;
    std::string raw, text;
  } cases[] = {
      {"empty", "", ""},
      {"crlf lines", "a\r\nb\r\n", "a\nb\n"},
      {"lone crs", "lone\rcr\r", "lone\rcr\r"},
      {"cr run before lf", "\r\r\n\n", "\r\n\n"},
      {"lf only", "unix\nlines\n", "unix\nlines\n"},
      {"crlf across words", "abcdefg\r\nh", "abcdefg\nh"},
      {"crlf at a word's end", "abcdef\r\ngh", "abcdef\ngh"},
      {"crlf pairs in a row", "\r\n\r\n\r\n\r\n\r\n\r\n", "\n\n\n\n\n\n"},
      {"eight crs then lf", "\r\r\r\r\r\r\r\r\n", "\r\r\r\r\r\r\r\n"},
      {"nul bytes", "a\0\r\nb\0"s, "a\0\nb\0"s},
      {"long clean text then crlf", std::string(1000, 'x') + "\r\n", std::string(1000, 'x') + "\n"},
      {"crlf after a long line", std::string(70001, 'y') + "\r\nz",
       std::string(70001, 'y') + "\nz"},
  };
  // Lines of every length from 0 to 40, a lone CR before each: the collapse's blocks begin and end
  // at every place of a line.
  Case everyLength{"lines of every length", "", ""};
  for (int length = 0; length <= 40; ++length) {
    everyLength.raw +=
        "\r" + std::string(static_cast<size_t>(length), static_cast<char>('a' + length % 26)) +
        "\r\n";
    everyLength.text +=
        "\r" + std::string(static_cast<size_t>(length), static_cast<char>('a' + length % 26)) +
        "\n";
  }
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back(everyLength);
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    writeRaw(c.raw);
    ASSERT_EQ(readThroughTextStream(), c.text);

    std::string collapsed = c.raw;
    collapsed.resize(plat::collapseCrLf(collapsed.data(), collapsed.size()));
    EXPECT_EQ(collapsed, c.text);

    std::string whole = "kept|";
    EXPECT_TRUE(plat::readTextFile(path, whole));
    EXPECT_EQ(whole, "kept|" + c.text);

    EXPECT_EQ(readLinesJoined(), c.text);
  }
}

// Random texts of CR, LF, NUL and letters: every helper against the text-mode stream.
TEST_F(PlatTextReadTest, RandomTextsReadAsTheTextModeStreamReadsThem) {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  const char alphabet[] = {'\r', '\n', '\0', 'a', 'b', '\r', '\n', 'c'};
  for (size_t size : {7u, 64u, 1000u, 200000u}) {
    SCOPED_TRACE(size);
    std::string raw(size, ' ');
    for (char& c : raw) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      c = alphabet[state % sizeof alphabet];
    }
    writeRaw(raw);
    const std::string text = readThroughTextStream();
    std::string whole;
    EXPECT_TRUE(plat::readTextFile(path, whole));
    EXPECT_EQ(whole, text);
    EXPECT_EQ(readLinesJoined(), text);
  }
}

TEST_F(PlatTextReadTest, LinesComeWithoutTheirEndsAndTellWhetherTheyEnded) {
  writeRaw("first\r\n\r\nthird\r\r\nlast\r"s);
  std::vector<std::string> lines;
  readLinesJoined(&lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third\r", "last\r"}));

  plat::FileHandle f(plat::openFile(path, "rb"));
  ASSERT_TRUE(f);
  std::string line = "old";
  bool ended = false;
  ASSERT_TRUE(plat::readTextLine(f.get(), line, &ended));
  EXPECT_TRUE(ended);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(plat::readTextLine(f.get(), line, &ended));
  EXPECT_FALSE(ended);  // "last\r" has no LF
  EXPECT_FALSE(plat::readTextLine(f.get(), line, &ended));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(plat::readTextLine(nullptr, line));
}

// A file that cannot be read leaves the text as it was, with the error the open gave.
TEST_F(PlatTextReadTest, AFileThatCannotBeReadLeavesTheTextAlone) {
  struct Case {
    const char* name;
    std::string path;
    unsigned error;
  } cases[] = {
      {"missing file", "C:\\Users\\missing.txt", plat::ERROR_FILE_NOT_FOUND},
      {"missing folder", "C:\\No Such Folder\\file.txt", plat::ERROR_PATH_NOT_FOUND},
      {"a folder", "C:\\Users", plat::ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "held";
    plat::setLastError(0);
    EXPECT_FALSE(plat::readTextFile(c.path, text));
    EXPECT_EQ(plat::lastError(), c.error);
    EXPECT_EQ(text, "held");
  }
}

}  // namespace
