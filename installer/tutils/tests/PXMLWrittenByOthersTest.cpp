// Saved answers as other programs write them (fixtures/answers, made once by
// scripts/make-xml-fixtures.sh): Python's ElementTree in its default us-ascii (every other
// character a reference) and in UTF-8, minidom, xmllint --format, xmllint's Latin-1 under an
// encoding declaration, UTF-8 with a byte-order mark and CR LF, UTF-16 as a Windows editor saves
// "Unicode" text. Each must give the installer the answers the writer was given (answers.txt),
// character for character.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "MachineFixture.h"
#include "plat/testing/HostFile.h"
#include "tutils/PBufStream.h"
#include "tutils/PList.h"
#include "tutils/PXML.h"

namespace {

const std::string kAnswers =
    std::string(TARN_SOURCE_DIR) + "/installer/tutils/tests/fixtures/answers";

// Name -> value of answers.txt ("\n" in a value stands for a line feed).
std::map<std::string, std::string> writtenAnswers() {
  std::map<std::string, std::string> answers;
  std::istringstream lines(plat::testing::readHostFile(kAnswers + "/answers.txt"));
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string value = line.substr(tab + 1);
    for (size_t at; (at = value.find("\\n")) != std::string::npos;) value.replace(at, 2, "\n");
    answers[line.substr(0, tab)] = value;
  }
  return answers;
}

class TUtilsXmlWrittenByOthers : public tutils_test::MachineTest {};

TEST_F(TUtilsXmlWrittenByOthers, SavedAnswersReadAsTheWriterWasGivenThem) {
  const std::map<std::string, std::string> expected = writtenAnswers();
  ASSERT_EQ(expected.size(), 4u);
  for (const char* file :
       {"elementtree-ascii.xml", "elementtree-utf8.xml", "minidom.xml", "xmllint-format.xml",
        "xmllint-latin1.xml", "bom-crlf.xml", "utf16le-crlf.xml"}) {
    SCOPED_TRACE(file);
    PXML x;
    ASSERT_EQ(x.loadFile(tutils_test::windowsPathOf(kAnswers + "/" + file).c_str()), 0);
    const int root = x.findNext("DefValues", -1);
    ASSERT_GE(root, 0);
    PList<int> children(8);
    x.getChildren(root, children);
    std::map<std::string, std::string> read;
    for (int i = 0; i < children.count(); ++i) {
      const int e = children.at(i);
      const char* name = x.getAttribute(e, "Name");
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(x.getAttribute(e, "DataType"), "literal");
      const char* text = x.elementAt(e).text;
      read[name] = text ? text : "<null>";
    }
    EXPECT_EQ(read, expected);
  }
}

// The encoding a file names in its declaration (or by its byte-order mark) is the one it is read
// in; UTF-8, ASCII and encodings not known here are read as they stand.
TEST(TUtilsXmlEncodings, AFileIsReadInTheEncodingItNames) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* text;
  };
  const Case cases[] = {
      {"windows-1251", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xCF\xF0\xE8</a>",
       "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"cp1252 in single quotes, letter case aside",
       "<?xml version='1.0' encoding = 'CP1252'?><a>\x80</a>", "\xE2\x82\xAC"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<a>caf\xE9 \x80</a>",
       "caf\xC3\xA9 \xC2\x80"},
      {"Shift_JIS by its Windows code page",
       "<?xml version=\"1.0\" encoding=\"windows-932\"?><a>\x93\xFA</a>", "\xE6\x97\xA5"},
      {"UTF-8 as it stands", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9</a>",
       "caf\xC3\xA9"},
      {"an encoding not known here as it stands",
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xF0</a>", "\xF0"},
      {"a declaration only at the start counts",
       "<a>\xE9<?xml version=\"1.0\" encoding=\"latin1\"?></a>", "\xE9"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0<\0a\0>\x04\x1F\0<\0/\0a\0>", 18), "\xD0\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.bytes;
    PBufStream stream;
    stream.attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    PXML x;
    ASSERT_EQ(x.loadStream(&stream), 0);
    ASSERT_EQ(x.elementCount(), 1);
    EXPECT_STREQ(x.elementAt(0).text, c.text);
  }
}

}  // namespace
