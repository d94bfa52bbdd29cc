/*
 * Builds messages of the form "message [reason]" from the platform's last error code. The reason
 * comes from a fixed table of English texts, or is the code's number when the table has none.
 * Nothing is stored between calls, so formatSystemError must run before another call changes the
 * last error.
 */
#include "rendersdk/FormatSystemError.h"

#include "plat/Errors.h"

#include <cstdio>
#include <vector>

namespace Tarn {

namespace {

// The system table's texts of the errors the binding meets.
const char* tableText(unsigned code) {
  switch (code) {
    case plat::ERROR_SUCCESS:
      return "The operation completed successfully.\r\n";
    case plat::ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified.\r\n";
    case plat::ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified.\r\n";
    case plat::ERROR_ACCESS_DENIED:
      return "Access is denied.\r\n";
    case plat::ERROR_INVALID_HANDLE:
      return "The handle is invalid.\r\n";
    case plat::ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.\r\n";
    case plat::ERROR_BAD_FORMAT:
      return "An attempt was made to load a program with an incorrect format.\r\n";
    case plat::ERROR_INVALID_PARAMETER:
      return "The parameter is incorrect.\r\n";
    case plat::ERROR_MOD_NOT_FOUND:
      return "The specified module could not be found.\r\n";
    case plat::ERROR_PROC_NOT_FOUND:
      return "The specified procedure could not be found.\r\n";
    case plat::ERROR_BAD_EXE_FORMAT:
      // The %1 stays in the output as it is: nothing fills it in, and the text is only ever a %s
      // argument, not a format.
      return "%1 is not a valid Win32 application.\r\n";
    default:
      return nullptr;
  }
}

}  // namespace

// Keeps the table's trailing line break; an unknown code gives an empty string.
std::string systemMessageText(unsigned code) {
  const char* text = tableText(code);
  return text ? std::string(text) : std::string();
}

std::string formatSystemError(const std::string& message) {
  // Read first, before later steps could change it.
  const unsigned code = plat::lastError();
  std::string text = systemMessageText(code);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  if (text.empty()) text = std::to_string(code);
  std::vector<char> buffer(kSystemErrorMessageBuffer);
  // snprintf cuts the result to the buffer and terminates it, so an overlong message loses its
  // end, the bracketed reason first.
  std::snprintf(buffer.data(), buffer.size(), "%s [%s]", message.c_str(), text.c_str());
  return std::string(buffer.data());
}

}  // namespace Tarn
