/*
 * Writes local dates and times as text and reads dates back. Months are counted from 0 inside and
 * in the results, while a month typed as a number counts from 1. parseDate moves one pointer
 * through year, month and day, cutting each field to a few bytes and skipping the rest of its
 * word.
 */
#include "tutils/DateText.h"

#include <cstring>

#include "tutils/AsciiChars.h"
#include "tutils/BoundedText.h"
#include "tutils/NumberText.h"

namespace TUtils {

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int kDaysPerMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool isLeapYear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int daysInMonth(int month, int year) {
  if (month == 1) return isLeapYear(year) ? 29 : 28;
  return kDaysPerMonth[month];
}

bool isDateSeparator(char c) { return c == '/' || isSpaceChar(c); }

const char* skipSeparators(const char* p) {
  while (isDateSeparator(*p)) ++p;
  return p;
}

const char* skipWord(const char* p) {
  while (*p && !isDateSeparator(*p)) ++p;
  return p;
}

}  // namespace

const char* monthAbbreviation(int month) {
  if (month < 0) month = 0;
  if (month > 11) month = 11;
  return kMonths[month];
}

int formatTime(char* buffer, int size, time_t time) {
  struct tm t;
  if (!localtime_r(&time, &t)) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return formatText(buffer, size, "%02i:%02i:%02i", t.tm_hour, t.tm_min, t.tm_sec);
}

int formatDate(char* buffer, int size, time_t time) {
  struct tm t;
  if (!localtime_r(&time, &t)) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  // tm_year counts from 1900 and tm_mon from 0. The day is not padded, so a date reads like
  // 2024/Mar/5.
  return formatText(buffer, size, "%i/%s/%i", t.tm_year + 1900, monthAbbreviation(t.tm_mon),
                    t.tm_mday);
}

bool parseDate(const char* text, int* year, int* month, int* day) {
  if (!text || !*text) return false;
  const char* p = text;
  while (isSpaceChar(*p)) ++p;

  // Year: exactly the next four bytes.
  if (boundedLength(p, 4) < 4) return false;
  char yearText[5];
  std::memcpy(yearText, p, 4);
  yearText[4] = '\0';
  int y = 0;
  if (!parseInt(&y, yearText) || y < 0 || y > 2499) return false;
  p = skipSeparators(skipWord(p + 4));

  // Month: up to three bytes of the word, a month name or a number.
  char monthText[4];
  int k = 0;
  while (k < 3 && p[k] && !isDateSeparator(p[k])) {
    monthText[k] = p[k];
    ++k;
  }
  monthText[k] = '\0';
  // Only three bytes were taken, so the rest of the word is skipped here: "February" is matched as
  // "Feb" and "ruary" is passed over.
  p = skipSeparators(skipWord(p + k));
  int m = -1;
  for (int i = 0; i < 12; ++i) {
    if (equalsIgnoreCase(monthText, kMonths[i])) {
      m = i;
      break;
    }
  }
  if (m < 0) {
    int number = 0;
    if (!parseInt(&number, monthText) || number < 1 || number > 12) return false;
    m = number - 1;
  }

  // Day: up to two bytes; a second byte that is not a digit is dropped.
  char dayText[3];
  k = 0;
  if (p[0]) {
    dayText[k++] = p[0];
    if (isDigitChar(p[1])) dayText[k++] = p[1];
  }
  dayText[k] = '\0';
  int d = 0;
  // The day is checked last because its limit needs both month and year: 2024/Feb/29 passes with a
  // limit of 29, 2023/Feb/29 fails with 28. The results are stored only after this, so a failure
  // leaves the caller's values alone.
  if (!parseInt(&d, dayText) || d < 1 || d > daysInMonth(m, y)) return false;

  *year = y;
  *month = m;
  *day = d;
  return true;
}

}  // namespace TUtils
