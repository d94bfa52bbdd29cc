/*
 * Says in words why a folder text is refused, and rewrites text so that its control characters can
 * be seen. Both take their names for control bytes from controlName, where an empty result means
 * an ordinary character. folderFault stops at the first fault, and its own empty result means that
 * none was found.
 */
#include "tutils/FolderFault.h"

#include <cstdio>

#include "tutils/PathText.h"

namespace TUtils {

namespace {

// The name of a control character in a line ("<TAB>"), or "" for another character.
std::string controlName(unsigned char c) {
  if (c == '\t') return "<TAB>";
  if (c == '\n') return "<LF>";
  if (c == '\r') return "<CR>";
  // Bytes from 0x80 up count as ordinary, so multi-byte UTF-8 characters stay whole.
  if (c >= 0x20 && c != 0x7F) return std::string();
  char name[16];
  std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(c));
  return name;
}

// How a refused character is named in the reason.
std::string characterName(unsigned char c) {
  if (c == '\t') return "a TAB";
  if (c == '\n') return "a line feed";
  if (c == '\r') return "a carriage return";
  const std::string control = controlName(c);
  if (!control.empty()) return "the control character " + control;
  return std::string("the character '") + static_cast<char>(c) + "'";
}

}  // namespace

std::string visibleText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const std::string name = controlName(static_cast<unsigned char>(c));
    if (name.empty()) {
      out += c;
    } else {
      out += name;
    }
  }
  return out;
}

std::string folderFault(const std::string& folder) {
  for (size_t i = 0; i < folder.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folder[i]);
    // A colon passes only at index 1, after a drive letter: in C:\a:b the one at index 4 is
    // refused.
    const bool refused = c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == '|' ||
                         c == '?' || c == '*' || (c == ':' && i != 1);
    if (refused) return "holds " + characterName(c) + ", which a folder name cannot hold";
  }
  if (!isFullPath(folder.c_str())) return "is not a full path (such as C:\\Folder)";
  return std::string();
}

}  // namespace TUtils
