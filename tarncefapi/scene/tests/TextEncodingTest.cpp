// Text encodings, number lists and the folder file index.
#include "scene/FileHelpers.h"
#include "scene/FolderFileIndex.h"
#include "scene/NumberList.h"
#include "scene/TextEncoding.h"

#include "plat/testing/ScopedMachineRoot.h"
#include "plat/testing/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TarnCef {
namespace {

// Checks the conversions between UTF-8 and UTF-16, the number list parser, and the index that maps
// a file name to its full path. The converters are fed malformed input as well as valid text. The
// parser and the index both add to what the caller passes in, so the tests preset or clear their
// containers accordingly.
TEST(SceneTextEncoding, Utf8ToWide) {
  EXPECT_EQ(utf8ToWide(""), u"");
  EXPECT_EQ(utf8ToWide("\xC3\xA9"), u"\u00E9");
  // Four UTF-8 bytes become two UTF-16 units: U+1F600 is the pair D83D DE00.
  EXPECT_EQ(utf8ToWide("a\xF0\x9F\x98\x80"), u"a\U0001F600");
  // Not UTF-8: read as Windows-1252.
  EXPECT_EQ(utf8ToWide("\xE9"), u"\u00E9");
  EXPECT_EQ(utf8ToWide("caf\xE9 \x80\x9F"), u"caf\u00E9 \u20AC\u0178");
  // The explicit length carries the NUL into the string; built from the literal alone it would
  // already end there.
  EXPECT_EQ(utf8ToWide(std::string("ab\0cd", 5)), u"ab") << "the text ends at its first NUL";
}

TEST(SceneTextEncoding, WideToUtf8) {
  EXPECT_EQ(wideToUtf8(u""), "");
  EXPECT_EQ(wideToUtf8(u"\u00E9"), "\xC3\xA9");
  const std::string pair = wideToUtf8(u"\U0001F600");
  EXPECT_EQ(pair, "\xF0\x9F\x98\x80");
  EXPECT_EQ(pair.size(), 4u);
  // A surrogate without its partner becomes U+FFFD, in UTF-8 EF BF BD. The expected literal is
  // split because "b" would otherwise be read as part of the hex escape.
  EXPECT_EQ(wideToUtf8(std::u16string{u'a', static_cast<char16_t>(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b");
}

struct NumberListCase {
  const char* text;
  std::vector<float> numbers;
};

TEST(SceneTextEncoding, ParseNumberList) {
  const NumberListCase cases[] = {
      {"Color(1, 0.5, 0)", {1, 0.5f, 0}},
      {"List(a,b)", {}},
      {"Vector(1e3, -2, x)", {1000, -2}},
      {"AColor(1, 0.5, 0, 1)", {1, 0.5f, 0, 1}},
      {"Transform(Matrix(Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)), Vector(5, 6, 7))",
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}},
      {"", {}},
      {"((,,))", {}},
  };
  for (const auto& c : cases) {
    // The preset 42 has to survive in front, which shows that the parser appends; a text without
    // numbers leaves just the 42.
    std::vector<float> numbers{42};
    parseNumberList(c.text, numbers);
    std::vector<float> expected{42};
    expected.insert(expected.end(), c.numbers.begin(), c.numbers.end());
    EXPECT_EQ(numbers, expected) << c.text;
  }
}

class SceneFolderFileIndexTest : public ::testing::Test {
 protected:
  void write(const std::string& relative) {
    const auto path = std::filesystem::path(folder.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  // Declared before the folder, so it is in place when the folder is made and outlives it.
  plat::testing::ScopedMachineRoot root;
  plat::testing::ScopedTempFolder folder{"scene-index"};
};

TEST_F(SceneFolderFileIndexTest, DepthLimitsTheWalk) {
  write("a.png");
  write("sub/b.png");
  write("sub/deeper/c.png");

  FileIndex index;
  // Depth 1 covers the folder's own files, and each further level needs one more.
  indexFolderFiles(folder.path(), index, 1);
  EXPECT_EQ(index.size(), 1u);
  EXPECT_EQ(index["a.png"], folder.path() + "\\a.png");

  index.clear();
  indexFolderFiles(folder.path(), index, 2);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index["b.png"], folder.path() + "\\sub\\b.png");

  index.clear();
  // Neither depth 0 nor an empty folder name may add anything.
  indexFolderFiles(folder.path(), index, 0);
  indexFolderFiles("", index, 3);
  EXPECT_TRUE(index.empty());
}

TEST_F(SceneFolderFileIndexTest, LaterHitsReplaceEarlierOnesAndMissingFoldersAddNothing) {
  write("a.png");
  write("sub/a.png");
  FileIndex index;
  indexFolderFiles(folder.path(), index, 2);
  ASSERT_EQ(index.size(), 1u);
  // The walk meets "a.png" before the folder "sub", so the subfolder's file comes last.
  EXPECT_EQ(index["a.png"], folder.path() + "\\sub\\a.png");

  // A missing folder also leaves the earlier entries in place.
  indexFolderFiles(folder.path() + "/missing", index, 2);
  EXPECT_EQ(index.size(), 1u);

  // The indexed paths open as they are (a "\" separates like a "/").
  EXPECT_TRUE(canOpenForReading(index["a.png"]));
}

}  // namespace
}  // namespace TarnCef
