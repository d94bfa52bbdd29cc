/*
 * Pins the text rules for Windows paths: normalising, splitting, joining and comparing them, and
 * tidying them in place. Each test hands literal text to a function and compares the exact result.
 * The functions that build a new path return a CharString, which may be null, while stripExtension
 * and the tidying functions edit a char buffer, so their tests put the text in a writable array
 * first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tutils/PathClean.h"
#include "tutils/PathText.h"

using namespace TUtils;

namespace {

// Null and empty are different answers for a parent path or an extension, so null gets a text of
// its own.
std::string str(const CharString& s) {
  return s.isNull() ? std::string("<null>") : std::string(s.text());
}

struct Case {
  const char* in;
  const char* out;
};

// Callers, stored files and every other test size their path buffers by this one constant.
static_assert(kPathBufferSize == 1560, "a path buffer holds 1559 bytes and a NUL");

}  // namespace

TEST(TUtilsPathText, NormalisePath) {
  // ".." removes the name before it. With none left, a relative path keeps the "..", so
  // "a\..\..\x" becomes "..\x", while a rooted path drops it, so "C:\..\x" becomes "C:\x". A share
  // name is part of the root and is not removed. A relative path that cancels out entirely becomes
  // ".", not an empty text. Names such as "..cache" and "..." are ordinary.
  const Case cases[] = {
      {"//server/share//x/./y/../z", "\\\\server\\share\\x\\z"},
      {"", ""},
      {"C:/a//b/", "C:\\a\\b\\"},
      {"C:\\a\\b\\..", "C:\\a"},
      {"C:\\..\\x", "C:\\x"},
      {"b\\..\\c", "c"},
      {"a\\b\\..\\c", "a\\c"},
      {".\\x", "x"},
      {"a\\.\\b", "a\\b"},
      {"..\\x", "..\\x"},
      {"..\\..\\x", "..\\..\\x"},
      {"a\\..\\..\\x", "..\\x"},
      {"C:\\a\\..", "C:\\"},
      {"C:\\a\\.", "C:\\a"},
      {"\\a\\..\\..\\b", "\\b"},
      {"\\\\server\\share\\..\\x", "\\\\server\\share\\x"},
      {"a\\..", "."},
      {"x\\..cache\\y", "x\\..cache\\y"},
      {"C:\\a\\...\\b", "C:\\a\\...\\b"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(normalisePath(c.in)), c.out) << c.in;
  EXPECT_FALSE(normalisePath(nullptr).isNull());
  EXPECT_EQ(str(normalisePath(nullptr)), "");
}

// resolveDots edits its argument, so the CharString that path was made from must keep its old
// text. Unlike normalisePath it leaves "\\" alone: the ".." takes away "b" and the doubled
// separator before it stays.
TEST(TUtilsPathText, ResolveDotsKeepsDoubledSeparatorsAndMakesItsOwnCopy) {
  CharString shared("C:\\a\\\\b\\..\\c");
  CharString path(shared);
  resolveDots(path);
  EXPECT_EQ(str(path), "C:\\a\\\\c");
  EXPECT_EQ(str(shared), "C:\\a\\\\b\\..\\c");
}

// Without a separator the parent is null; with the separator in front it is empty. The extension
// is looked for in the last name, so the dot of "dir.d" does not count, and the last dot decides:
// "gz" for "archive.tar.gz".
TEST(TUtilsPathText, ParentFileNameExtension) {
  const struct {
    const char* path;
    const char* parent;
    const char* name;
    const char* ext;
  } cases[] = {
      {"C:\\", "C:", "", "<null>"},
      {"name.txt", "<null>", "name.txt", "txt"},
      {"\\x", "", "x", "<null>"},
      {"C:/dir.d/file", "C:\\dir.d", "file", "<null>"},
      {"C:\\a\\archive.tar.gz", "C:\\a", "archive.tar.gz", "gz"},
      {"\\\\server\\share", "\\\\server", "share", "<null>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(parentPath(c.path)), c.parent) << c.path;
    EXPECT_EQ(str(fileNameOf(c.path)), c.name) << c.path;
    EXPECT_EQ(str(fileExtension(c.path)), c.ext) << c.path;
  }
  // The result is one past the last backslash, which is where the file name starts: 2 for "a\bc".
  // A forward slash is not recognised, so text needs its separators converted first.
  EXPECT_EQ(lastSeparatorIndex(CharString("a\\bc")), 2);
  EXPECT_EQ(lastSeparatorIndex(CharString("a/bc")), 0);
  EXPECT_EQ(lastSeparatorIndex(CharString()), 0);
}

// An absolute name replaces the base, and ".." in the name climbs out of it. One leading backslash
// does not make a name absolute, so "\b" is still put under the base. An empty or null base adds
// no separator, which would turn a relative name into a rooted one.
TEST(TUtilsPathText, JoinPath) {
  const struct {
    const char* base;
    const char* name;
    const char* out;
  } cases[] = {
      {"C:\\a", "b\\c.txt", "C:\\a\\b\\c.txt"},
      {"C:\\a\\", "b", "C:\\a\\b"},
      {"C:\\a", "..\\b", "C:\\b"},
      {"C:\\a", "D:\\x", "D:\\x"},
      {"C:\\a", "//srv/x", "\\\\srv\\x"},
      {"C:\\a", "\\b", "C:\\a\\\\b"},
      {"", "x/y", "x\\y"},
      {nullptr, "x", "x"},
      {"C:/a/", nullptr, "C:\\a\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(str(joinPath(c.base, c.name)), c.out)
        << (c.base ? c.base : "null") << " + " << (c.name ? c.name : "null");
}

TEST(TUtilsPathText, SamePathAndAbsolute) {
  EXPECT_TRUE(samePath("C:/Program Files/X", "c:\\program files\\.\\x"));
  EXPECT_FALSE(samePath("C:\\a", "C:\\b"));
  EXPECT_FALSE(samePath("C:\\\xC3\xA4", "C:\\\xC3\x84"));  // only A-Z fold
  EXPECT_TRUE(samePath("", ""));
  EXPECT_FALSE(samePath("", "a"));
  EXPECT_TRUE(samePath(nullptr, nullptr));
  // Null equals null but not an empty text, although normalisePath gives the same result for both.
  EXPECT_FALSE(samePath(nullptr, ""));

  EXPECT_TRUE(isAbsolutePath("\\\\s"));
  EXPECT_TRUE(isAbsolutePath("//s"));
  EXPECT_TRUE(isAbsolutePath("C:"));
  EXPECT_FALSE(isAbsolutePath("\\a"));
  EXPECT_FALSE(isAbsolutePath("a"));
  EXPECT_TRUE(isRelativePath("a"));
  EXPECT_TRUE(isRelativePath(nullptr));
  EXPECT_EQ(pathSeparator(), '\\');
}

// Stricter than isAbsolutePath, which accepts "C:". A drive without a separator after it depends
// on that drive's current folder, and "\a" on the current drive. The drive must be a letter, and
// two leading separators must be followed by a server name.
TEST(TUtilsPathText, FullPathsNameOnePlaceWhateverTheCurrentFolder) {
  for (const char* full : {"C:\\", "c:/a", "Z:\\x\\y", "\\\\server\\share", "//server/share"}) {
    EXPECT_TRUE(isFullPath(full)) << full;
  }
  for (const char* partial :
       {"", "C:", "C:a", "C:..\\a", "\\a", "/a", "\\\\\\a", "a", "..\\..\\x", ".\\x", "1:\\x"}) {
    EXPECT_FALSE(isFullPath(partial)) << partial;
  }
  EXPECT_FALSE(isFullPath(nullptr));
}

TEST(TUtilsPathText, StripExtension) {
  const struct {
    const char* in;
    const char* out;
    int result;
  } cases[] = {
      {"a\\b.txt", "a\\b", 1},
      {"archive.tar.gz", "archive.tar", 1},
      {"C:\\dir.d\\file", "C:\\dir.d\\file", 0},
      {".profile", ".profile", 0},
      {"a..b", "a..b", 0},
      {"a\\.x", "a\\.x", 0},
      {"noext", "noext", 0},
  };
  for (const auto& c : cases) {
    char buf[64];
    std::strcpy(buf, c.in);
    EXPECT_EQ(stripExtension(buf), c.result) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST(TUtilsPathClean, CleanPath) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  C:/Program Files /Tool//bin  ", "C:\\Program Files\\Tool\\bin"},
      {"\\\\\\server\\x", "\\\\server\\x"},
      {"   ", ""},
      {"C:\\a \t\\ b", "C:\\a\\ b"},
  };
  for (const auto& c : cases) {
    char buf[128];
    std::strcpy(buf, c.in);
    EXPECT_GT(cleanPath(buf), 0) << c.in;
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char clean[] = "C:\\Program Files\\Tool";
  EXPECT_EQ(cleanPath(clean), 0);
  char one[] = "x";
  EXPECT_EQ(cleanPath(one), 0);
  EXPECT_EQ(cleanPath(nullptr), 0);
}

TEST(TUtilsPathClean, SeparatorsAndComponents) {
  char a[] = "a\\\\b\\c";
  EXPECT_EQ(unifySeparators(a, '/'), 4);  // three changed, one removed
  EXPECT_STREQ(a, "a/b/c");
  char b[] = "//x//y";
  // A separator of 0 means the backslash. The leading pair is kept: four slashes changed and one
  // removed give 5.
  EXPECT_EQ(unifySeparators(b, 0), 5);
  EXPECT_STREQ(b, "\\\\x\\y");
  char e[] = "";
  EXPECT_EQ(unifySeparators(e, 0), 0);

  // A run of mixed separators becomes one backslash, while the single "/" further on is left as it
  // was.
  char c[] = "a//\\b/c";
  collapseDoubleSeparators(c);
  EXPECT_STREQ(c, "a\\b/c");

  // The result is the new length. Text made of nothing but separators keeps one, so it does not
  // become empty.
  char d[] = "\\\\\\\\";
  EXPECT_EQ(stripTrailingSeparators(d, sizeof d), 1);
  EXPECT_STREQ(d, "\\");
  char root[] = "C:\\";
  EXPECT_EQ(stripTrailingSeparators(root, sizeof root), 2);
  EXPECT_STREQ(root, "C:");
  // With no NUL within the given size, the size comes back and the text stays as it is.
  char unterminated[3] = {'a', 'b', '\\'};
  EXPECT_EQ(stripTrailingSeparators(unterminated, 3), 3);
  EXPECT_EQ(unterminated[2], '\\');

  char buf[16] = "";
  appendPathComponent(buf, "\\x", sizeof buf);
  EXPECT_STREQ(buf, "x");
  std::strcpy(buf, "C:\\dir\\");
  appendPathComponent(buf, "\\x", sizeof buf);
  EXPECT_STREQ(buf, "C:\\dir\\x");
  std::strcpy(buf, "C:\\dir");
  // "C:\dir\" takes 7 characters, which leaves 8 of the 15 for the name.
  appendPathComponent(buf, "file-with-long-name", sizeof buf);
  EXPECT_STREQ(buf, "C:\\dir\\file-wit");  // cut at size - 1

  char s1[8] = "C:\\a";
  appendSeparator(s1, sizeof s1);
  EXPECT_STREQ(s1, "C:\\a\\");
  appendSeparator(s1, sizeof s1);
  EXPECT_STREQ(s1, "C:\\a\\");
  // An empty path stays empty, since a lone backslash would name the root of the current drive.
  char s2[4] = "";
  appendSeparator(s2, sizeof s2);
  EXPECT_STREQ(s2, "");
}
