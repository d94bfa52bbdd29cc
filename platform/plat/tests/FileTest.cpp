/*
 * Checks the stdio streams plat::openFile returns: text modes write LF as CR LF and read CR LF as
 * LF, while modes with a "b" pass bytes through. Most tests write in one kind of mode and read in
 * the other, with "rb" showing what the file really holds. The rest cover seeking, refused modes
 * and the error codes a failed open leaves. The fixture's one path is reused within a test, and a
 * "w" mode replaces what the step before left there.
 */
#include "plat/File.h"

#include "plat/Errors.h"
#include "plat/FileOps.h"
#include "plat/testing/ScopedMachineRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

class PlatFileTest : public ::testing::Test {
 protected:
  plat::testing::ScopedMachineRoot root;
  // The two escaped bytes are an accented e in UTF-8, so the opens also cover a name with a space
  // and a non-ASCII letter. The fixture makes no folder, so C:\Users has to come with the machine
  // root.
  const std::string path = "C:\\Users\\t\xC3\xA9st file.txt";

  void writeRaw(const std::string& bytes) {
    FILE* f = plat::openFile(path, "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  // ASSERT_* cannot be used in a function that returns a string, so a failed open is recorded with
  // EXPECT_NE and then returns "" to keep fread off a null stream.
  std::string readAll(const char* mode) {
    FILE* f = plat::openFile(path, mode);
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    std::string out;
    char buf[333];  // an odd size so CR LF pairs fall across reads
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }
  void writeText(const char* mode, const std::string& text) {
    FILE* f = plat::openFile(path, mode);
    ASSERT_NE(f, nullptr);
    // fwrite has to report the caller's bytes, not those that reach the file: "x\n" counts as 2
    // although 3 bytes are stored.
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  }
};

TEST_F(PlatFileTest, TextWriteReachesTheFileAsCrLf) {
  writeText("w", "line 1\nline 2\n\nend");
  EXPECT_EQ(readAll("rb"), "line 1\r\nline 2\r\n\r\nend");
  writeText("wt", "x\n");
  EXPECT_EQ(readAll("rb"), "x\r\n");
  writeText("a", "y\n");
  EXPECT_EQ(readAll("rb"), "x\r\ny\r\n");
}

TEST_F(PlatFileTest, TextReadTurnsCrLfIntoLf) {
  // Only a CR directly before an LF is dropped. In "\r\r\n\n" the first CR stays, the second goes
  // with its LF, and the last LF is kept, which gives "\r\n\n".
  struct Case {
    std::string raw, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"lone\rcr\r", "lone\rcr\r"},
      {"\r\r\n\n", "\r\n\n"},
      {"", ""},
      {"unix\nlines\n", "unix\nlines\n"},
      // a CR as the last byte of one read-ahead block and its LF in the next
      {std::string(65535, 'x') + "\r\ny", std::string(65535, 'x') + "\ny"},
      {std::string(65535, 'x') + "\rz", std::string(65535, 'x') + "\rz"},
  };
  for (const Case& c : cases) {
    writeRaw(c.raw);
    EXPECT_EQ(readAll("r"), c.text);
    EXPECT_EQ(readAll("rt"), c.text);
    EXPECT_EQ(readAll("rb"), c.raw);
  }
}

TEST_F(PlatFileTest, LargeTextSurvivesBothWays) {
  std::string text;
  // Rows 0, 7, 14 and so on already end in CR LF. Writing adds a CR before each LF, so they are
  // stored as CR CR LF, and reading drops just one CR, which brings the same text back.
  for (int i = 0; i < 50000; ++i) text += "row " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  writeText("w", text);
  std::string raw = readAll("rb");
  std::string expectedRaw;
  for (char c : text) {
    if (c == '\n') expectedRaw += '\r';
    expectedRaw += c;
  }
  EXPECT_EQ(raw, expectedRaw);
  EXPECT_EQ(readAll("r"), text);
}

TEST_F(PlatFileTest, LinesComeBackWithFgetsAndFprintf) {
  FILE* f = plat::openFile(path, "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "%s=%d\n", "key", 7);
  std::fputs("second\n", f);
  std::fflush(f);
  std::fclose(f);
  f = plat::openFile(path, "r");
  ASSERT_NE(f, nullptr);
  char line[64];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "key=7\n");
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "second\n");
  EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
}

// Positions count stored bytes, CRs included: the file is 8 bytes long although its text has 6
// characters, and offset 4 is the 'c' after "ab\r\n".
TEST_F(PlatFileTest, SeekCountsFileBytesInTextMode) {
  writeRaw("ab\r\ncd\r\n");
  FILE* f = plat::openFile(path, "r+");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 8);
  ASSERT_EQ(std::fseek(f, 4, SEEK_SET), 0);
  EXPECT_EQ(std::ftell(f), 4);
  EXPECT_EQ(std::fgetc(f), 'c');
  // An update stream needs a positioning call between reading and writing, in either direction.
  // This seek and the one after fputs serve that as well as setting the place.
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  std::fputs("e\n", f);
  ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
  char buf[32] = {};
  // The file now holds 11 bytes, the 8 from before and "e\r\n". Without its three CRs the text is
  // 8 characters, and the zeroed buffer ends it for the string comparison.
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 8u);
  EXPECT_STREQ(buf, "ab\ncd\ne\n");
  std::fclose(f);
  EXPECT_EQ(readAll("rb"), "ab\r\ncd\r\ne\r\n");
}

TEST_F(PlatFileTest, BinaryModesAreUntouched) {
  // The length is given because the bytes include a NUL, at which a plain literal would be cut
  // off.
  std::string bytes("\r\n\n\r\0\x1a z", 8);
  writeRaw(bytes);
  EXPECT_EQ(readAll("rb"), bytes);
  FILE* f = plat::openFile(path, "ab+");
  ASSERT_NE(f, nullptr);
  std::fputs("\n", f);
  std::fclose(f);
  EXPECT_EQ(readAll("rb"), bytes + "\n");
}

TEST_F(PlatFileTest, ModesAndFailures) {
  EXPECT_EQ(plat::openFile("C:\\no such dir\\f.txt", "r"), nullptr);
  EXPECT_EQ(plat::lastError(), plat::ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(plat::openFile("C:\\missing.txt", "r"), nullptr);
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_NOT_FOUND);
  // errno is set along with lastError, so callers that use the C convention see the cause too.
  EXPECT_EQ(errno, ENOENT);
  // A folder opens in no mode, and is left as it was.
  for (const char* mode : {"r", "rb", "r+b", "w", "wb", "a", "ab+"}) {
    // Cleared each time, so that a code left by the mode before cannot satisfy the check.
    plat::setLastError(0);
    EXPECT_EQ(plat::openFile("C:\\Users", mode), nullptr) << mode;
    EXPECT_EQ(plat::lastError(), plat::ERROR_ACCESS_DENIED) << mode;
  }
  EXPECT_TRUE(plat::isDirectory("C:\\Users"));
  // An "x" is refused after "r" but known after "w": "wx" at the end of this test fails only
  // because the file exists.
  for (const char* bad : {"", "q", "rx"}) {
    EXPECT_EQ(plat::openFile(path, bad), nullptr) << bad;
    EXPECT_EQ(plat::lastError(), plat::ERROR_INVALID_PARAMETER);
  }
  writeRaw("r1\r\n");
  FILE* f = plat::openFile(path, "a+");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);  // "a+" reads from the start
  EXPECT_STREQ(line, "r1\n");
  // The seek is needed to go from reading to writing. Position 0 has no effect on where the line
  // lands, since append mode writes at the end.
  std::fseek(f, 0, SEEK_SET);
  std::fputs("r2\n", f);  // and always writes at the end
  std::fclose(f);
  EXPECT_EQ(readAll("rb"), "r1\r\nr2\r\n");
  // A ccs suffix is accepted, and the line ending is still translated.
  writeText("w,ccs=UTF-8", "u\n");
  EXPECT_EQ(readAll("rb"), "u\r\n");
  EXPECT_EQ(plat::openFile(path, "wx"), nullptr);
  EXPECT_EQ(plat::lastError(), plat::ERROR_FILE_EXISTS);
}

}  // namespace
