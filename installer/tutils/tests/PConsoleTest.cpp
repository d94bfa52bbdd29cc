/*
 * Checks the text that the console classes produce and where it ends up. A log line goes through
 * the shared formatting in PConsole and reaches a virtual write as three pieces: prefix, message
 * and line end. RecordingConsole keeps those pieces apart, and fixed clocks make the time stamps
 * predictable. The other tests follow the same path into files, several consoles, the standard
 * streams, debug output and a ring buffer that can be read back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "plat/DebugOutput.h"
#include "tutils/PBufConsole.h"
#include "tutils/PEditConsole.h"
#include "tutils/PFileConsole.h"
#include "tutils/PMultiConsole.h"
#include "tutils/PStdErrConsole.h"
#include "tutils/PStdOutConsole.h"

using tutils_test::MachineTest;

namespace {

// Collects every write as a separate piece.
class RecordingConsole : public PConsole {
 public:
  void write(const char* text, int length) override {
    // The length is used as given, so the piece does not depend on a terminator.
    writes.emplace_back(text, static_cast<size_t>(length));
  }
  // Joins the pieces for tests where the split between writes does not matter.
  std::string all() const {
    std::string s;
    for (const auto& w : writes) s += w;
    return s;
  }
  std::vector<std::string> writes;
};

// A fixed clock for setTimeSource. In std::tm years count from 1900 and months from 0, so 116 and
// 9 mean October 2016.
bool october26(std::tm* t) {
  *t = std::tm{};
  t->tm_year = 116;
  t->tm_mon = 9;
  t->tm_mday = 26;
  t->tm_hour = 14;
  t->tm_min = 10;
  t->tm_sec = 47;
  return true;
}

// One-digit fields show the padding: the day stays 1, while the time becomes 03:04:05.
bool januaryFirst(std::tm* t) {
  *t = std::tm{};
  t->tm_year = 99;
  t->tm_mon = 0;
  t->tm_mday = 1;
  t->tm_hour = 3;
  t->tm_min = 4;
  t->tm_sec = 5;
  return true;
}

// Stands for a clock that cannot tell the local time; false means that the structure was not
// filled.
bool noClock(std::tm*) { return false; }

class TUtilsFileConsole : public MachineTest {};

}  // namespace

TEST(TUtilsConsole, LogLineFormatWithCounterAndTimeStamp) {
  RecordingConsole c;
  c.setTimeSource(october26);
  // The number is padded to four characters, and the counter moves on after the line is written.
  // The flags keep their default, which prints both counter and time.
  c.lineCounter = 7;
  c.logLine("copied %s (%d bytes)", "a.txt", 12);
  ASSERT_EQ(c.writes.size(), 3u);
  EXPECT_EQ(c.writes[0], "   7:  [2016/Oct/26|14:10:47]    ");
  EXPECT_EQ(c.writes[1], "copied a.txt (12 bytes)");
  EXPECT_EQ(c.writes[2], "\r\n");
  EXPECT_EQ(c.lineCounter, 8);

  c.setTimeSource(januaryFirst);
  c.logLine("x");
  EXPECT_EQ(c.writes[3], "   8:  [1999/Jan/1|03:04:05]    ");
}

TEST(TUtilsConsole, PrefixFlagsSelectThePrefix) {
  // Bit 1 of the flags selects the line counter and bit 2 the time stamp.
  const struct {
    int flags;
    PConsole::TimeSource clock;
    const char* prefix;
    int counterAfter;
  } cases[] = {
      {3, october26, "   0:  [2016/Oct/26|14:10:47]    ", 1},
      {1, october26, "   0:  ", 1},
      {2, october26, "[2016/Oct/26|14:10:47]    ", 0},
      {2, noClock, "    ", 0},  // no local time: the four spaces remain
      {0, october26, "", 0},
  };
  for (const auto& k : cases) {
    RecordingConsole c;
    c.prefixFlags = k.flags;
    c.setTimeSource(k.clock);
    c.logLine("msg");
    // The prefix is written even when it is empty, so the number of pieces stays three.
    ASSERT_EQ(c.writes.size(), 3u) << k.flags;
    EXPECT_EQ(c.writes[0], k.prefix) << k.flags;
    EXPECT_EQ(c.all(), std::string(k.prefix) + "msg\r\n") << k.flags;
    // The counter moves only when it is printed: flags 2 and 0 leave it at 0.
    EXPECT_EQ(c.lineCounter, k.counterAfter) << k.flags;
  }
}

TEST(TUtilsConsole, LongMessagesAreCutButTheUncutLineKeepsEverything) {
  RecordingConsole c;
  c.prefixFlags = 0;
  std::string longText(2000, 'm');
  c.logLine("%s", longText.c_str());
  // The message is cut to 1023 characters, but the line end is a separate write and survives.
  EXPECT_EQ(c.all(), longText.substr(0, 1023) + "\r\n");

  RecordingConsole u;
  u.prefixFlags = 1;
  // The record has 8 + 4000 + 8 = 4016 characters, and its tail must survive too.
  std::string record = "FILE\tC:\\" + std::string(4000, 'p') + "\\end.dll";
  u.logLineUncut("%s", record.c_str());
  EXPECT_EQ(u.all(), "   0:  " + record + "\r\n");
  EXPECT_EQ(u.lineCounter, 1);
}

TEST(TUtilsConsole, DisabledConsoleWritesOnlyPutChar) {
  RecordingConsole c;
  c.enabled = false;
  c.logLine("a");
  c.logLineUncut("a");
  c.logAlert("a");
  c.logPart("a");
  c.writeText("a");
  c.print("a");
  c.printLine("a");
  c.printNumber(1);
  c.printNumberLine(1);
  EXPECT_TRUE(c.writes.empty());
  // Calls made while the console is disabled use up no line numbers.
  EXPECT_EQ(c.lineCounter, 0);
  c.putChar('!');
  EXPECT_EQ(c.all(), "!");
}

TEST(TUtilsConsole, FurtherOutputCalls) {
  RecordingConsole c;
  c.prefixFlags = 1;
  c.logAlert("disk %d", 3);
  EXPECT_EQ(c.all(), "   0:  *** ALERT! disk 3\r\n");

  c.writes.clear();
  c.logPart("part %s", "one");
  ASSERT_EQ(c.writes.size(), 1u);
  // A part is one single write, prefix included, and has no line end.
  EXPECT_EQ(c.writes[0], "   1:  part one");

  c.writes.clear();
  c.writeText(std::string(2000, 'w').c_str());
  ASSERT_EQ(c.writes.size(), 1u);
  // The cut text arrives as one piece. This call also uses up line number 2, as the 3 in the next
  // prefix shows.
  EXPECT_EQ(c.writes[0].size(), 1023u);

  c.writes.clear();
  c.print("p");
  c.printLine("q");
  EXPECT_EQ(c.writes, (std::vector<std::string>{"   3:  ", "p", "   4:  ", "q", "\r\n"}));

  c.writes.clear();
  c.printNumber(42);
  c.printNumberLine(-1);
  // Number prefixes are not padded. The text reads as 5: and 42, followed directly by 6: and -1.
  EXPECT_EQ(c.all(), "5:  426:  -1\r\n");
  c.prefixFlags = 0;
  c.writes.clear();
  c.printNumber(9);
  EXPECT_EQ(c.all(), "9");

  char stamp[kTimeStampBufferSize];
  // The result is the length without the terminator; a clock that fails gives 0 and an empty text.
  EXPECT_EQ(TUtils::formatTimeStamp(stamp, sizeof stamp, october26), 22);
  EXPECT_STREQ(stamp, "[2016/Oct/26|14:10:47]");
  EXPECT_EQ(TUtils::formatTimeStamp(stamp, sizeof stamp, noClock), 0);
  EXPECT_STREQ(stamp, "");
}

TEST(TUtilsConsole, DebugOutputIsCutAt1023Characters) {
  std::string got;
  plat::setDebugOutputCapture([&](std::string_view t) { got.append(t); });
  PConsole::debugOutput(std::string(3000, 'd').c_str());
  // The capture refers to the local string, so it must be removed before the test returns.
  plat::setDebugOutputCapture(nullptr);
  EXPECT_EQ(got, std::string(1023, 'd'));
}

TEST_F(TUtilsFileConsole, WritesLinesAndAppends) {
  PFileConsole log;
  log.logLine("before open");  // never opened: nothing, no failure
  EXPECT_FALSE(log.isOpen());
  ASSERT_EQ(log.open("C:\\install.log", 0), 0);
  // The flags outlast close and open: the line written after the second open has no prefix either.
  log.prefixFlags = 0;
  log.logLine("FILE\t%s", "C:\\a");
  log.close();
  log.close();
  EXPECT_EQ(get("C:\\install.log"), "FILE\tC:\\a\r\n");
  // A second argument of 1 appends to the file, while 0 was used to start it.
  ASSERT_EQ(log.open("C:\\install.log", 1), 0);
  log.logLineUncut("%s", std::string(4000, 'x').c_str());
  log.close();
  EXPECT_EQ(get("C:\\install.log"), "FILE\tC:\\a\r\n" + std::string(4000, 'x') + "\r\n");
  EXPECT_FALSE(log.hasWriteError());
  EXPECT_EQ(log.open("C:\\no\\such\\dir.log", 0), 3);  // ERROR_PATH_NOT_FOUND
  EXPECT_FALSE(log.isOpen());
}

TEST_F(TUtilsFileConsole, AFailedWriteSetsTheStickyErrorFlag) {
  PFileConsole log;
  // Z: stands for the host's root. On Linux /dev/full opens normally, but writes to it fail as if
  // the disk were full.
  ASSERT_EQ(log.open("Z:\\dev\\full", 0), 0);
  log.logLine("lost");
  EXPECT_TRUE(log.hasWriteError());
  log.clearWriteError();
  EXPECT_FALSE(log.hasWriteError());
  log.flushFlag = 1;
  log.logLine("lost again");
  EXPECT_TRUE(log.hasWriteError());
  // The same object is opened again without a close; this resets both the error flag and
  // flushFlag.
  ASSERT_EQ(log.open("C:\\ok.log", 0), 0);  // a new open starts clean
  EXPECT_FALSE(log.hasWriteError());
  EXPECT_EQ(log.flushFlag, 0);
}

TEST(TUtilsMultiConsole, FansOutAndDoesNotOwn) {
  PMultiConsole none;
  none.logLine("nothing");
  EXPECT_EQ(none.get(0), nullptr);

  RecordingConsole a, b;
  PMultiConsole m;
  // The flags of the multi console decide the prefix. Consoles a and b keep their own defaults,
  // yet receive the bare line, because finished pieces are passed to their write.
  m.prefixFlags = 0;
  m.add(&a);
  m.add(&b);
  m.logLine("both");
  EXPECT_EQ(a.all(), "both\r\n");
  EXPECT_EQ(b.all(), "both\r\n");
  EXPECT_EQ(m.get(1), &b);
  EXPECT_EQ(m.get(2), nullptr);
  EXPECT_EQ(m.get(-1), nullptr);
  EXPECT_EQ(m.open("x", 0), -1);
}

TEST(TUtilsStdConsoles, PrintTheirWritesUpToANul) {
  PStdOutConsole out;
  PStdErrConsole err;
  EXPECT_EQ(out.open("ignored", 0), 0);
  EXPECT_EQ(err.close(), 0);
  out.prefixFlags = 0;
  err.prefixFlags = 0;
  ::testing::internal::CaptureStdout();
  out.logLine("to %s", "stdout");
  out.write("ab\0cd", 5);  // stops at the NUL
  // The length limits the output as well: 2 of the 3 characters are printed.
  out.write("xyz", 2);
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "to stdout\r\nabxy");
  ::testing::internal::CaptureStderr();
  err.logLine("to %s", "stderr");
  err.write("ignored", 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\r\n");
}

TEST(TUtilsEditConsole, ReportsNotAvailable) {
  std::string got;
  plat::setDebugOutputCapture([&](std::string_view t) { got.append(t); });
  PEditConsole e;
  EXPECT_EQ(e.create(nullptr), -1);
  EXPECT_EQ(e.setWindow(nullptr), -1);
  e.logLine("dropped");
  plat::setDebugOutputCapture(nullptr);
  EXPECT_FALSE(PEditConsole::isAvailable());
  // The missing edit window is reported through debug output, while the calls themselves return
  // -1.
  EXPECT_NE(got.find("not available"), std::string::npos);
}

TEST(TUtilsBufConsole, SizeLimitsOfAnEntry) {
  // An entry needs its text plus 4 bytes, and this must stay below the buffer size: 11 + 4 = 15
  // fits in 16, but 12 + 4 = 16 does not.
  PBufConsole small(16);
  EXPECT_EQ(small.append("12345678901", 11), 1);  // need 15 < 16
  EXPECT_EQ(small.entryCount(), 1);
  PBufConsole other(16);
  EXPECT_EQ(other.append("123456789012", 12), 0);  // need 16: dropped
  EXPECT_EQ(other.entryCount(), 0);

  PBufConsole big(2048);
  std::string text(600, 'e');
  big.write(text.c_str(), 600);
  PConsoleIterator it;
  big.first(it);
  // An entry keeps at most 511 characters of the 600 written.
  EXPECT_EQ(std::string(big.next(it)), std::string(511, 'e'));
  // The iterator has passed the last entry, yet it picks up one written afterwards. The length
  // counts bytes, so the two bytes of the UTF-8 letter become two spaces.
  big.write("a\tb\x01\xC3\xA4z", 7);
  EXPECT_STREQ(big.next(it), "a b   z");  // control characters and bytes from 0x80 become spaces
}

TEST(TUtilsBufConsole, WrappedBufferIteratesBothWays) {
  PBufConsole ring(64);
  std::vector<std::string> all;
  for (int i = 0; i < 30; ++i) {
    std::string e = "entry" + std::to_string(i);
    ring.write(e.c_str(), static_cast<int>(e.size()));
    all.push_back(e);
  }
  // The 30 entries do not fit in 64 bytes, so old ones have been overwritten. The test takes the
  // surviving number from the buffer and only requires that some were lost.
  int n = ring.entryCount();
  ASSERT_GT(n, 2);
  ASSERT_LT(n, 30);
  std::vector<std::string> forward;
  PConsoleIterator it;
  ring.first(it);
  EXPECT_TRUE(ring.isFirst(it));
  while (const char* e = ring.next(it)) forward.push_back(e);
  EXPECT_TRUE(ring.isLast(it));
  // Reading forward gives the newest n entries, oldest first.
  EXPECT_EQ(forward, std::vector<std::string>(all.end() - n, all.end()));

  std::vector<std::string> backward;
  ring.last(it);
  // The iterator starts behind the newest entry, at index n, and previous counts down to 0.
  EXPECT_EQ(it.index, n);
  while (const char* e = ring.previous(it)) backward.push_back(e);
  EXPECT_EQ(it.index, 0);
  EXPECT_EQ(backward, std::vector<std::string>(all.rbegin(), all.rbegin() + n));
}

TEST(TUtilsBufConsole, OneLogLineIsThreeEntries) {
  PBufConsole ring(256);
  ring.prefixFlags = 0;
  ring.logLine("hello");
  EXPECT_EQ(ring.entryCount(), 3);
  PConsoleIterator it;
  ring.first(it);
  EXPECT_STREQ(ring.next(it), "");
  EXPECT_STREQ(ring.next(it), "hello");
  // The carriage return and line feed are control characters, so the line end is stored as two
  // spaces.
  EXPECT_STREQ(ring.next(it), "  ");
  EXPECT_EQ(ring.next(it), nullptr);
  EXPECT_EQ(ring.readable(), static_cast<PReadableConsole*>(&ring));
}
