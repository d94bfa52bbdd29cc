// The one rule for doubled path separators in texts that may be paths or addresses (variable
// values, environment values, INI file names and values): a run of "/" and "\" shrinks to its last
// character, except where the doubling means something, which stays as it is:
//   - a run at the start of the text (a network path "\\server\share"),
//   - a run directly after a scheme of two or more ASCII letters and ":" (an address such as
//     "https://host" or "file:///C:/x").
// After a drive letter ("C:\\dir") the run shrinks like any other.
#pragma once

#include <string>
#include <string_view>

namespace TUtils {

std::string collapseSeparatorRuns(std::string_view text);

}  // namespace TUtils
