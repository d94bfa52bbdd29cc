// Whether a folder a user chose for an installation can hold it: a full path whose names the file
// system can hold, and that the run's journal can name (its fields are separated by TABs, its
// entries by line ends).
#pragma once

#include <string>

namespace TUtils {

// The text with its control characters made visible, for a line that names it: TAB as "<TAB>", line
// feed as "<LF>", carriage return as "<CR>", any other below 0x20 and 0x7F as "<U+00XX>".
std::string visibleText(const std::string& text);

// Why the folder cannot be installed into, as the end of a sentence that begins with the folder
// ("is not a full path (such as C:\Folder)", "holds a TAB, which a folder name cannot hold",
// "holds the character '?', which a folder name cannot hold"); "" when it can. A control
// character (TAB, line feed, ...) and any of < > " | ? * are refused, and so is a ':' other than
// the one after the drive letter. The folder is taken as given: callers clean it first.
std::string folderFault(const std::string& folder);

}  // namespace TUtils
