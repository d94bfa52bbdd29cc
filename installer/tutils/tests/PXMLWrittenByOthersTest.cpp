// Saved answers as other programs write them (fixtures/answers, made once by
// scripts/make-xml-fixtures.sh): Python's ElementTree in its default us-ascii (every other
// character a reference), in UTF-8, UTF-16 and five encodings of other scripts, minidom (also with
// CDATA sections), xmllint --format, xmllint's Latin-1, Shift_JIS and KOI8-R under an encoding
// declaration, UTF-8 with a byte-order mark and CR LF, UTF-16 as a Windows editor saves "Unicode"
// text, entities of a document type declaration. Each must give the installer the answers the
// writer was given (answers.txt), character for character.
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
        "xmllint-latin1.xml", "bom-crlf.xml", "utf16le-crlf.xml", "elementtree-shift-jis.xml",
        "elementtree-euc-jp.xml", "elementtree-koi8-r.xml", "elementtree-iso-8859-5.xml",
        "elementtree-iso-8859-15.xml", "elementtree-utf16.xml", "xmllint-shift-jis.xml",
        "xmllint-koi8-r.xml", "minidom-cdata.xml", "entities.xml"}) {
    SCOPED_TRACE(file);
    PXML x;
    ASSERT_EQ(x.loadFile(tutils_test::windowsPathOf(kAnswers + "/" + file).c_str()), 0)
        << x.refusal();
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

// The bytes of a file read through a stream, as the installer reads its script.
int loadBytes(PXML& x, std::string bytes) {
  PBufStream stream;
  stream.attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return x.loadStream(&stream);
}

// The encoding a file names in its declaration (or by its byte-order mark) is the one it is read
// in, whichever the machine knows; UTF-8 and ASCII are read as they stand.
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
      {"KOI8-R", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a>\xF0</a>", "\xD0\x9F"},
      {"Shift_JIS", "<?xml version='1.0' encoding='Shift_JIS'?><a>\x93\xfa\x96\x7b</a>",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"EUC-JP", "<?xml version='1.0' encoding='euc-jp'?><a>\xC6\xFC</a>", "\xE6\x97\xA5"},
      {"ISO-8859-5", "<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?><a>\xBF</a>", "\xD0\x9F"},
      {"ISO-8859-15: the euro sign", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><a>\xA4</a>",
       "\xE2\x82\xAC"},
      {"latin-1", "<?xml version=\"1.0\" encoding=\"latin-1\"?><a>\xE9</a>", "\xC3\xA9"},
      {"a stray lead byte swallows no quote or '<'",
       "<?xml version='1.0' encoding='Shift_JIS'?><a v=\"\x82\">\x82</a>", "\xEF\xBF\xBD"},
      {"a declaration only at the start counts",
       "<a>\xE9<?xml version=\"1.0\" encoding=\"latin1\"?></a>", "\xE9"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0<\0a\0>\x04\x1F\0<\0/\0a\0>", 18), "\xD0\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PXML x;
    ASSERT_EQ(loadBytes(x, c.bytes), 0) << x.refusal();
    ASSERT_EQ(x.elementCount(), 1);
    EXPECT_STREQ(x.elementAt(0).text, c.text);
    EXPECT_TRUE(x.complete());
  }
}

// A file the reader cannot read as its writer meant it is refused whole, with the reason in one
// sentence: an encoding the machine does not know (named in the reason), a name that is no
// encoding's, a declaration the bytes do not match, UTF-16 that is not valid.
TEST(TUtilsXmlEncodings, AFileThatCannotBeReadAsWrittenIsRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a made-up encoding", "<?xml version=\"1.0\" encoding=\"x-tarn-made-up\"?><a>\xE9</a>",
       "is in the encoding \"x-tarn-made-up\", which the installer does not know"},
      {"a path for a name", "<?xml version=\"1.0\" encoding=\"../../etc/x\"?><a/>",
       "names the encoding \"../../etc/x\", which is no name of an encoding"},
      {"UTF-16 named for bytes of ASCII", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
       "names the encoding \"UTF-16\" but is not written in it"},
      {"UTF-16 with a lone surrogate", std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18),
       "is not valid UTF-16: it holds half of a surrogate pair without the other half"},
      {"UTF-16 with a low surrogate first",
       std::string("\xFE\xFF\0<\0a\0>\xDC\x00\xD8\x00\0<\0/\0a\0>", 20),
       "is not valid UTF-16: it holds half of a surrogate pair without the other half"},
      {"UTF-16 with a NUL character", std::string("\xFF\xFE<\0a\0>\0\0\0<\0/\0a\0>\0", 18),
       "is not valid XML: it holds a NUL character"},
      {"UTF-16 with an odd last byte", std::string("\xFF\xFE<\0a\0/\0>\0\n", 11),
       "is not valid UTF-16: it ends in half a character (an odd number of bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PXML x;
    EXPECT_EQ(loadBytes(x, c.bytes), PXML::kRefused);
    EXPECT_EQ(x.refusal(), c.reason);
    EXPECT_EQ(x.elementCount(), 0);
    EXPECT_FALSE(x.complete());
  }
  // A valid pair in UTF-16 stays one character.
  PXML x;
  ASSERT_EQ(loadBytes(x, std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 20)), 0)
      << x.refusal();
  EXPECT_STREQ(x.elementAt(0).text, "\xF0\x9F\x98\x80");
  EXPECT_EQ(x.refusal(), "");
}

}  // namespace
