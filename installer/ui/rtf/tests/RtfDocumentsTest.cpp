// Real documents: RTF files written once by other programs (LibreOffice Writer, pandoc, AbiWord
// and enscript, from fixtures/licence.md; see fixtures/README) read to the same word sequence as
// unrtf, an independent reader, gives. unrtf writes through fixtures/words.conf, which prints every
// character beyond ASCII as a numeric reference "&#N;"; the test decodes those.
//
// Where the two readers differ by design or by a fault of unrtf, the difference is recorded with
// its document below and applied before the comparison.
//
// Each document is also read through a sink into its trace: paragraph by paragraph, the runs of
// bold, italic and underlined text marked as RichTextDump marks them in the window ('*' bold, '/'
// italic, '_' underline around a run), which must be the document's expected trace
// (fixtures/<document>.trace, written by reading the document): styles only where the document
// sets them, an empty line only where it has an empty paragraph.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/testing/HostFile.h"
#include "plat/testing/HostTool.h"
#include "ui/rtf/RTFReader.h"
#include "ui/rtf/RichTextCallback.h"
#include "ui/rtf/RtfText.h"

namespace {

const std::string kFixtures = RTF_FIXTURES_DIR;

std::string readFile(const std::string& path) { return plat::testing::readHostFile(path); }

// The words of a text: runs of bytes between ASCII white space and no-break spaces.
std::vector<std::string> wordsOf(const std::string& text) {
  std::string spaced;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
      spaced += ' ';
      ++i;
    } else {
      spaced += text[i];
    }
  }
  std::vector<std::string> words;
  std::istringstream in(spaced);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// unrtf's text without its comment lines ("###") and the body marker, references decoded.
std::string unrtfText(const std::string& file) {
  const plat::testing::HostToolRun run =
      plat::testing::runHostTool({"unrtf", "-P", kFixtures, "-t", "words", file});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string body;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("###", 0) == 0 || line == "-----------------") continue;
    body += line + "\n";
  }
  std::string decoded;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body.compare(i, 2, "&#") == 0) {
      const size_t end = body.find(';', i);
      if (end != std::string::npos) {
        decoded += utf8FromCodePoint(static_cast<unsigned>(std::stoul(body.substr(i + 2))));
        i = end;
        continue;
      }
    }
    decoded += body[i];
  }
  return decoded;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

struct Difference {
  const char* ours;   // a word sequence of our reader ('|' between words)...
  const char* unrtf;  // ...and what unrtf gives in its place
};

// Faults of unrtf that touch every word with a character beyond ASCII.
enum class UnrtfFault {
  kNone,
  // After a \uN character unrtf drops the text that follows it up to the next control word (in a
  // word: the ASCII letters up to the next character beyond ASCII).
  kDropsTextAfterUnicode,
  // Raw bytes beyond ASCII (here Latin-1 text that enscript copies into the RTF as it is) are
  // dropped by unrtf; we read them as Windows-1252.
  kDropsRawBytes,
};

struct Document {
  const char* file;
  UnrtfFault fault;
  std::vector<Difference> differences;
  std::vector<const char*> mustContain;  // words beyond ASCII that our output keeps
};

bool beyondAscii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// Our words as unrtf's fault would have them.
std::vector<std::string> withFault(const std::vector<std::string>& words, UnrtfFault fault) {
  std::vector<std::string> out;
  for (const std::string& word : words) {
    std::string w;
    bool afterUnicode = false;
    for (char c : word) {
      if (beyondAscii(c)) {
        if (fault != UnrtfFault::kDropsRawBytes) w += c;
        afterUnicode = true;
      } else if (!(afterUnicode && fault == UnrtfFault::kDropsTextAfterUnicode)) {
        w += c;
      }
    }
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

// Replaces every occurrence of one word sequence by another.
std::string replaced(const std::string& words, const std::string& from, const std::string& to) {
  const std::string padded = "|" + from + "|";
  std::string text = "|" + words + "|";
  for (size_t at = text.find(padded); at != std::string::npos;
       at = text.find(padded, at + to.size() + 1)) {
    text.replace(at, padded.size(), "|" + to + "|");
  }
  return text.substr(1, text.size() - 2);
}

void PrintTo(const Document& doc, std::ostream* os) { *os << doc.file; }

class RtfDocuments : public ::testing::TestWithParam<Document> {};

TEST_P(RtfDocuments, ReadToTheWordsOfAnIndependentReader) {
  ASSERT_TRUE(plat::testing::hostToolExists("unrtf")) << "install unrtf";
  const Document& doc = GetParam();
  const std::string path = kFixtures + "/" + doc.file;
  const std::string rtf = readFile(path);
  ASSERT_FALSE(rtf.empty()) << path;
  RTFReader reader;
  const char* out = reader.convert(rtf.c_str(), 2, 0);
  ASSERT_NE(out, nullptr);
  std::string ours = joined(withFault(wordsOf(out), doc.fault));
  for (const Difference& d : doc.differences) ours = replaced(ours, d.ours, d.unrtf);
  EXPECT_EQ(ours, joined(wordsOf(unrtfText(path))));

  for (const char* word : doc.mustContain) {
    EXPECT_NE(std::string(out).find(word), std::string::npos) << word << " in\n" << out;
  }
}

// The styles and paragraphs a rich-text control would show: one line per paragraph, each run of
// one style wrapped in its marks ('*' bold, '/' italic, '_' underline, in that order outside in).
class TraceSink : public RichTextCallback {
 public:
  // As the window shows it: no empty paragraph after the last text.
  std::string trace() const {
    size_t count = paragraphs_.size();
    if (count > 1 && paragraphs_.back().empty()) --count;
    std::string out;
    for (size_t i = 0; i < count; ++i) {
      out += (i ? "\n" : "") + marked(paragraphs_[i]);
    }
    return out;
  }
  void addText(const char* text) override {
    std::vector<Run>& runs = paragraphs_.back();
    if (runs.empty() || runs.back().styles != styles_) runs.push_back({styles_, ""});
    runs.back().text += text;
  }
  void endParagraph() override { paragraphs_.emplace_back(); }
  void setStyle(int kind, bool on) override {
    const unsigned bit = 1u << kind;
    styles_ = on ? styles_ | bit : styles_ & ~bit;
  }
  void setFontSize(int) override {}
  void setAlignment(int) override {}
  void resetFormatting() override { styles_ = 0; }
  void setLeftIndent(int) override {}
  void finish() override {}

 private:
  struct Run {
    unsigned styles;
    std::string text;
  };
  static std::string marked(const std::vector<Run>& runs) {
    static const char kMarks[] = {'*', '/', '_'};
    std::string out;
    for (const Run& run : runs) {
      std::string open, close;
      for (int kind = 0; kind < 3; ++kind) {
        if (!(run.styles & (1u << kind))) continue;
        open += kMarks[kind];
        close.insert(close.begin(), kMarks[kind]);
      }
      out += open + rtfBytesToUtf8(run.text) + close;
    }
    return out;
  }
  std::vector<std::vector<Run>> paragraphs_ = std::vector<std::vector<Run>>(1);
  unsigned styles_ = 0;
};

const std::vector<const char*> kAccentedWords = {
    "Donn\xC3\xA9"
    "es",
    "\xC3\x9C"
    "berpr\xC3\xBC"
    "fung",
    "se\xC3\xB1or",
    "M\xC3\xBC"
    "ller"};

const Document kDocuments[] = {
    // LibreOffice writes each list item's bullet and number as a "listtext" group: both read it.
    {"licence-libreoffice.rtf", UnrtfFault::kNone, {}, kAccentedWords},
    // pandoc writes bullets as the control word "bullet" and every letter beyond ASCII as \uN.
    {"licence-pandoc.rtf", UnrtfFault::kDropsTextAfterUnicode, {}, kAccentedWords},
    // AbiWord writes each bullet as "bullet" in a "listtext" group, the tab after it as a raw TAB.
    {"licence-abiword.rtf", UnrtfFault::kNone, {}, kAccentedWords},
    // enscript copies Latin-1 text and ends every line with the control word "line".
    {"licence-enscript.rtf", UnrtfFault::kDropsRawBytes, {}, kAccentedWords},
};

TEST_P(RtfDocuments, ShowTheirStylesAndParagraphsAsWritten) {
  const Document& doc = GetParam();
  const std::string path = kFixtures + "/" + doc.file;
  const std::string rtf = readFile(path);
  ASSERT_FALSE(rtf.empty()) << path;
  TraceSink sink;
  RTFReader reader;
  reader.setCallback(&sink);
  ASSERT_NE(reader.convert(rtf.c_str(), 1, 0), nullptr);
  const std::string tracePath = path.substr(0, path.rfind('.')) + ".trace";
  const std::string expected = readFile(tracePath);
  ASSERT_FALSE(expected.empty()) << tracePath;
  EXPECT_EQ(sink.trace() + "\n", expected) << "the trace of " << doc.file << ":\n" << sink.trace();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfDocuments, ::testing::ValuesIn(kDocuments),
                         [](const auto& info) {
                           const std::string name = info.param.file;
                           return name.substr(8, name.find('.') - 8);
                         });

}  // namespace
