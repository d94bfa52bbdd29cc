// A folder chosen for an installation: refused with why when it is no full path or holds what the
// file system or the run's journal cannot hold; named with its control characters made visible.
#include <gtest/gtest.h>

#include <string>

#include "tutils/FolderFault.h"

namespace {

// Each row holds a folder and the complete fault text expected for it; an empty fault means that
// the folder is taken.
TEST(TUtilsFolderFault, AFolderIsRefusedWithWhyOrTaken) {
  const std::string notFull = "is not a full path (such as C:\\Folder)";
  const std::string cannot = ", which a folder name cannot hold";
  // Only one fault is given for a folder: "<Tarn>" is refused for its '<' and the '>' goes
  // unmentioned. The colon of the drive is allowed but a second one is not, and "C:Tarn" is
  // refused for its form because no separator follows the drive.
  const struct {
    const char* name;
    std::string folder;
    std::string fault;
  } cases[] = {
      {"a folder of a drive", "C:\\Program Files\\Tärn Ø 3", ""},
      {"a network share", "\\\\server\\share\\Tarn", ""},
      {"a drive's root", "C:\\", ""},
      {"relative", "Tarn", notFull},
      {"rooted without a drive", "\\Tarn", notFull},
      {"a drive without a separator", "C:Tarn", notFull},
      {"empty", "", notFull},
      {"a TAB", "C:\\Program\tFiles", "holds a TAB" + cannot},
      {"a line feed", "C:\\Tarn\nHere", "holds a line feed" + cannot},
      {"a carriage return", "C:\\Tarn\rHere", "holds a carriage return" + cannot},
      {"another control character", std::string("C:\\Tarn\x01"),
       "holds the control character <U+0001>" + cannot},
      {"a question mark", "C:\\Tarn?", "holds the character '?'" + cannot},
      {"a star", "C:\\Tarn*", "holds the character '*'" + cannot},
      {"a quotation mark", "C:\\\"Tarn\"", "holds the character '\"'" + cannot},
      {"a colon after the drive's", "C:\\Tarn:x", "holds the character ':'" + cannot},
      {"a bar", "C:\\a|b", "holds the character '|'" + cannot},
      {"angle brackets", "C:\\<Tarn>", "holds the character '<'" + cannot},
  };
  for (const auto& c : cases) {
    // Compares the whole text, so a change of wording fails here too; the row's name tells which
    // case it was.
    EXPECT_EQ(TUtils::folderFault(c.folder), c.fault) << c.name;
  }
}

TEST(TUtilsFolderFault, ControlCharactersAreMadeVisible) {
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows, so
  // an 'e' right behind it would become part of the number. TAB, LF and CR get short names, other
  // control characters their code.
  EXPECT_EQ(TUtils::visibleText("C:\\a\tb\nc\rd\x7f"
                                "e"),
            "C:\\a<TAB>b<LF>c<CR>d<U+007F>e");
  // Letters outside ASCII are not control characters, so their bytes must pass through unchanged.
  EXPECT_EQ(TUtils::visibleText("C:\\Tärn"), "C:\\Tärn");
  EXPECT_EQ(TUtils::visibleText(""), "");
}

}  // namespace
