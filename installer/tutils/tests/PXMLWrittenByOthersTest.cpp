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

}  // namespace
