/*
 * Compares date and time formatting with the output of the system's date command, and date parsing
 * with a table of texts. Formatting uses the local time zone of the process, so the tests set it
 * with useTimeZone first. Month numbers in results count from 0 as in struct tm, while numeric
 * months in the texts count from 1.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

#include "ToolRun.h"
#include "tutils/DateText.h"

namespace {

// Changes TZ for the whole process and has the C library take it up at once. The previous zone is
// not restored, so a test that depends on the zone must set its own.
void useTimeZone(const char* tz) {
  ::setenv("TZ", tz, 1);
  ::tzset();
}

TEST(TUtilsDateText, FormatMatchesDate) {
  if (!tutils_test::haveTool("date")) GTEST_SKIP() << "date not installed";
  const char* zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30",
                         "NZST-12NZDT,M9.5.0,M4.1.0/3"};
  // Seconds since 1970 in UTC: -86400 lies a day before it, 951782400 and 951868799 are the first
  // and last second of 29 February 2000, and 4102444800 no longer fits a signed 32-bit value.
  const long long times[] = {0,          -86400,     951782400,  951868799,
                             1457136000, 1457222399, 1710054000, 1710050399,
                             1700000000, 2147483647, 4102444800, 1000000000};
  for (const char* zone : zones) {
    useTimeZone(zone);
    for (long long t : times) {
      char date[32];
      char clock[16];
      int dateLength = TUtils::formatDate(date, sizeof date, static_cast<time_t>(t));
      int clockLength = TUtils::formatTime(clock, sizeof clock, static_cast<time_t>(t));
      ASSERT_GT(dateLength, 0);
      EXPECT_EQ(clockLength, 8);
      // The command gets the same zone as the process. LC_ALL=C keeps the month names English, and
      // %-d writes the day without a leading zero, as formatDate does.
      std::string command = std::string("TZ='") + zone + "' LC_ALL=C date -d @" +
                            std::to_string(t) + " '+%Y/%b/%-d %H:%M:%S'";
      int status = 0;
      std::string expected = tutils_test::runTool(command, &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(std::string(date) + " " + clock + "\n", expected) << zone << " @" << t;
    }
  }
}

TEST(TUtilsDateText, FormatIntoShortBuffers) {
  useTimeZone("UTC0");
  struct tm t = {};
  t.tm_year = 2016 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 12;
  // mktime reads the fields as local time, so under UTC0 the noon set above is still noon when
  // formatted.
  time_t when = mktime(&t);
  char buf[16];
  EXPECT_EQ(TUtils::formatDate(buf, sizeof buf, when), 10);
  EXPECT_STREQ(buf, "2016/Mar/5");
  // "2016/Mar/5" needs 11 bytes with its terminator. Given 10, the call returns -1 but still
  // leaves the first 9 characters, terminated.
  EXPECT_EQ(TUtils::formatDate(buf, 10, when), -1);
  EXPECT_STREQ(buf, "2016/Mar/");
  EXPECT_EQ(TUtils::formatTime(buf, sizeof buf, when), 8);
  EXPECT_STREQ(buf, "12:00:00");
  // Month numbers outside 0 to 11 give the nearest month instead of null.
  EXPECT_STREQ(TUtils::monthAbbreviation(-3), "Jan");
  EXPECT_STREQ(TUtils::monthAbbreviation(12), "Dec");
}

TEST(TUtilsDateText, ParseDate) {
  struct Case {
    const char* text;
    bool ok;
    int year, month, day;
  };
  // The year needs four digits and must be below 2500. Spaces may stand in for slashes or surround
  // them, but some separator is required, and text after the day is ignored, as in "5x". 2000 is a
  // leap year and 1900 is not.
  const Case cases[] = {
      {"2016/Feb/29", true, 2016, 1, 29},
      {"2016 2 29", true, 2016, 1, 29},
      {"2016/february/29", true, 2016, 1, 29},
      {"  2016 / FEB / 29", true, 2016, 1, 29},
      {"2000/Feb/29", true, 2000, 1, 29},
      {"2015/Feb/29", false, 0, 0, 0},
      {"1900/Feb/29", false, 0, 0, 0},
      {"1900/Feb/28", true, 1900, 1, 28},
      {"15/Feb/01", false, 0, 0, 0},
      {"2016/13/01", false, 0, 0, 0},
      {"2016/0/01", false, 0, 0, 0},
      {"2016/Apr/31", false, 0, 0, 0},
      {"2016/Apr/30", true, 2016, 3, 30},
      {"2016/Dec/5x", true, 2016, 11, 5},
      {"2016/12/31", true, 2016, 11, 31},
      {"2500/Jan/01", false, 0, 0, 0},
      {"2499/Jan/1", true, 2499, 0, 1},
      {"0000/Jan/1", true, 0, 0, 1},
      {"2016/Foo/01", false, 0, 0, 0},
      {"2016/Feb", false, 0, 0, 0},
      {"2016Feb29", false, 0, 0, 0},
      {"2016/Feb/0", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // No valid date yields -1, so a value that is still -1 shows that nothing was stored.
    int y = -1, m = -1, d = -1;
    EXPECT_EQ(TUtils::parseDate(c.text, &y, &m, &d), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(y, c.year) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(d, c.day) << c.text;
    } else {
      EXPECT_EQ(y, -1) << c.text;  // nothing stored on failure
    }
  }
  int y, m, d;
  EXPECT_FALSE(TUtils::parseDate(nullptr, &y, &m, &d));
}

}  // namespace
