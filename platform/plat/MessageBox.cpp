/*
 * Writes the message to standard error as one line and answers at once.
 */
#include "plat/MessageBox.h"

#include <cstdio>
#include <string>

namespace plat {

int messageBox(std::string_view text, std::string_view caption, unsigned style) {
  std::string line(caption);
  line += ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // The low four bits hold the button set; masking them drops the icon bits.
  return (style & 0xF) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace plat
