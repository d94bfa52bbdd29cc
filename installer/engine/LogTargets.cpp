/*
 * Turns the words into a bit mask, so targets combine: "Uninstall;Cleanup" gives 1 | 2 = 3.
 */
#include "engine/LogTargets.h"

#include <string>

#include "engine/ScriptWords.h"
#include "tutils/AsciiChars.h"

int parseLogTargets(const char* text) {
  if (!text || !*text) return kLogToActionLog;
  int targets = 0;
  for (const std::string& word : splitWordList(text)) {
    if (word.empty()) continue;
    // Bits from earlier words are dropped too: "Uninstall;None" gives 0.
    if (TUtils::equalsIgnoreCase(word.c_str(), "None")) return 0;
    if (TUtils::equalsIgnoreCase(word.c_str(), "Uninstall")) targets |= kLogToActionLog;
    if (TUtils::equalsIgnoreCase(word.c_str(), "Cleanup")) targets |= kLogToCleanup;
  }
  return targets;
}
