// The process-wide debugger-output sink.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

// Writes a text to the debugger output: nowhere by default; to stderr when PLAT_DEBUG_OUTPUT is
// "stderr", appended to the host file it names otherwise. While a capture hook is set, texts go to
// the hook only. The text is written as given (callers end their lines themselves).
void outputDebugString(std::string_view text);

// Sets the hook that receives every debugger-output text (for tests); an empty function removes it.
// The hook may be called from any thread and must not set the hook itself.
void setDebugOutputCapture(std::function<void(std::string_view)> hook);

}  // namespace plat
