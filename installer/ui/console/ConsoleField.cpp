/*
 * Supplies the shared number reader of the console questions.
 */
#include "ui/console/ConsoleField.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ConsoleInterface {

ConsoleField::~ConsoleField() = default;

bool readLeadingInt(const char* text, int* value) {
  if (!text) return false;
  // strtol does not reset errno, so an old ERANGE would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
  *value = static_cast<int>(n);
  return true;
}

}  // namespace ConsoleInterface
