// Dates and times as text, in the local time zone.
#pragma once

#include <ctime>

namespace TUtils {

// "Jan" ... "Dec" for the month index, held to 0..11.
const char* monthAbbreviation(int month);

// "%02i:%02i:%02i" (hour, minute, second) written with formatText, whose result it returns; the
// empty text and 0 when the time cannot be converted.
int formatTime(char* buffer, int size, time_t time);
// "%i/%s/%i" (year, month abbreviation, day of the month), in the same way.
int formatDate(char* buffer, int size, time_t time);
// Reads a date written as a four-digit year (0..2499), a month (a month name, by its first three
// letters in any case, or 1..12) and a day valid in that month, separated by runs of '/' and white
// space. On success stores the year, the month as 0..11 and the day; otherwise stores nothing.
bool parseDate(const char* text, int* year, int* month, int* day);

}  // namespace TUtils
