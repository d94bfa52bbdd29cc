// Documents written by word processors (the RTF reader's fixtures: LibreOffice Writer, AbiWord and
// a Cyrillic one in code page 1251) shown on the console: the text the writer put in, paragraph by
// paragraph, each row of a table on its own line with its cells a TAB apart, hidden text and
// footnotes left out, a field's and a link's text in place; Cyrillic, Greek and CJK text, lists and
// tabs as LibreOffice and AbiWord write them. On a narrow terminal every line fits and every word
// stays whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "ScopedTerminalStdout.h"
#include "plat/testing/HostFile.h"
#include "tutils/TerminalColumns.h"
#include "ui/PageTextNotices.h"

namespace {

const std::string kFixtures = RTF_FIXTURES_DIR;

std::string readFile(const std::string& path) { return plat::testing::readHostFile(path); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The lines with text, without the blanks around them (a heading's list TAB, for one).
std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    if (end > begin) lines.push_back(line.substr(begin, end - begin));
  }
  return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Every character but blanks and line ends, in order.
std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (!isBlank(c) && c != '\n') out += c;
  }
  return out;
}

struct WrittenDocument {
  const char* rtf;
  const char* text;  // the text the writer put in (AbiWord writes its title field without it)
  // Holds runs without blanks wider than a narrow terminal (Chinese and Japanese sentences): such
  // a run stands on lines of its own, cut at the terminal's edge as any word longer than a line.
  bool longRuns = false;
};

const WrittenDocument kDocuments[] = {
    {"terms-libreoffice.rtf", "terms.txt"},       {"terms-abiword.rtf", "terms-abiword.txt"},
    {"terms-cp1251.rtf", "terms-cp1251.txt"},     {"terms-fcharset204.rtf", "terms-cp1251.txt"},
    {"world-libreoffice.rtf", "world.txt", true}, {"world-abiword.rtf", "world-abiword.txt", true},
};

struct DocumentRun : ConsoleFixture {
  explicit DocumentRun(const WrittenDocument& doc)
      : DocumentRun(readFile(kFixtures + "/" + doc.rtf)) {}
  // The page with this text as its licence; a null text is missing from the payload.
  explicit DocumentRun(const char* rtf)
      : DocumentRun(rtf ? std::string(rtf) : std::string(), !rtf) {}
  explicit DocumentRun(const std::string& rtf, bool missing = false) {
    load(ScriptedEngine::script(
        "<Licence><RichEditText x=\"0\" y=\"0\" Name=\"r\">doc.rtf</RichEditText>"
        "<Button x=\"1\" y=\"1\" Name=\"Next\">Next</Button></Licence>"));
    if (!missing) engine.payload["doc.rtf"] = rtf;
    startScripted();
  }
  // What the page prints on a wide terminal.
  std::string shown() {
    ScopedTerminalStdout terminal(400, 200);
    EXPECT_TRUE(terminal.ok());
    console->showSubDialog(0, -1);
    return terminal.output();
  }
};

TEST(ConsoleRtfDocuments, ShowTheTextTheWriterPutIn) {
  for (const WrittenDocument& doc : kDocuments) {
    SCOPED_TRACE(doc.rtf);
    const std::string expected = readFile(kFixtures + "/" + doc.text);
    ASSERT_FALSE(expected.empty());
    DocumentRun run(doc);
    // Wide enough for each paragraph on one line.
    const std::string out = run.shown();
    EXPECT_EQ(textLines(out), textLines(expected)) << out;
  }
}

TEST(ConsoleRtfDocuments, FitANarrowTerminalWithEveryWordWhole) {
  constexpr int kColumns = 30;
  for (const WrittenDocument& doc : kDocuments) {
    SCOPED_TRACE(doc.rtf);
    DocumentRun run(doc);
    std::string out;
    {
      ScopedTerminalStdout terminal(kColumns, 200);
      ASSERT_TRUE(terminal.ok());
      run.console->showSubDialog(0, -1);
      out = terminal.output();
    }
    const std::string expected = readFile(kFixtures + "/" + doc.text);
    if (doc.longRuns) {
      EXPECT_EQ(withoutBlanks(out), withoutBlanks(expected)) << out;
    } else {
      EXPECT_EQ(wordsOf(out), wordsOf(expected)) << out;
    }
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      long columns = TUtils::utf8TerminalColumns(line.data(), line.size());
      for (char c : line) columns += c == '\t' ? 8 : 0;
      EXPECT_LE(columns, doc.longRuns ? kColumns : kColumns - 2) << "'" << line << "' in\n" << out;
    }
  }
}

// A licence the reader cannot read whole is shown as far as it goes, then a line says that the rest
// cannot be shown; one that cannot be read at all is replaced by a line saying so. A picture stored
// as binary data (\binN, its bytes holding braces and backslashes) is no fault: the whole licence
// shows.
TEST(ConsoleRtfDocuments, ALicenceIsNeverLeftOutUnseen) {
  const std::string licence = readFile(kFixtures + "/licence-libreoffice.rtf");
  ASSERT_FALSE(licence.empty());
  const std::string whole = DocumentRun(licence).shown();
  const std::vector<std::string> lines = textLines(whole);
  ASSERT_GT(lines.size(), 10u) << whole;
  // The body of the document, from its first paragraph on, and its middle.
  const size_t body = licence.find("\\pard");
  ASSERT_NE(body, std::string::npos);
  const size_t half = body + (licence.size() - body) / 2;
  const std::string picture = "{\\pict\\wmetafile8\\picw100\\pich100\\bin12 }{\\'}}\\{}{\\x}";
  struct Case {
    const char* what;
    std::string rtf;
    bool missing;
    bool whole;          // every line of the licence shows
    const char* notice;  // the last line, or null
  };
  const Case cases[] = {
      {"a picture stored as binary data", licence.substr(0, body) + picture + licence.substr(body),
       false, true, nullptr},
      {"cut short half way", licence.substr(0, half), false, false, kTextRestNotShown},
      {"a '}' too many half way",
       licence.substr(0, half) + "}}}}}}}}}}}}}}}}}}}}" + licence.substr(half), false, false,
       kTextRestNotShown},
      {"nested too deep half way",
       licence.substr(0, half) + std::string(1200, '{') + licence.substr(half), false, false,
       kTextRestNotShown},
      {"missing from the payload", "", true, false, kTextNotShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = DocumentRun(c.rtf, c.missing).shown();
    const std::vector<std::string> shown = textLines(out);
    ASSERT_FALSE(shown.empty()) << out;
    if (c.whole) {
      EXPECT_EQ(shown, lines) << out;
      continue;
    }
    EXPECT_EQ(shown.back(), c.notice) << out;
    if (c.missing) continue;
    // The licence's lines up to the fault, its first paragraphs among them.
    ASSERT_GE(shown.size(), 4u) << out;
    for (size_t i = 0; i + 2 < shown.size(); ++i) EXPECT_EQ(shown[i], lines[i]) << out;
  }
}

}  // namespace
