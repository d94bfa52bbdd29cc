/*
 * Appends a page's name and text to a file in builds with assertions, and returns quietly when the
 * file cannot be opened.
 */
#include "ui/gui/TestListDump.h"

#include <optional>

#include "plat/Env.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"

void dumpListForTests([[maybe_unused]] const std::string& page,
                      [[maybe_unused]] const std::string& text) {
#ifndef NDEBUG
  const std::optional<std::string> path = plat::getEnv("TARN_GUI_TEST_LISTS");
  if (!path || path->empty()) return;
  plat::FileHandle file(TUtils::fopenUtf8(path->c_str(), "ab"));
  if (!file) return;
  // Each entry ends in exactly one added or existing line end, so the next "== " starts a line.
  const std::string entry =
      "== " + page + "\n" + text + (text.empty() || text.back() == '\n' ? "" : "\n");
  std::fwrite(entry.data(), 1, entry.size(), file.get());
#endif
}
