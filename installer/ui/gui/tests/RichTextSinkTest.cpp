// The two sinks that write dialog texts into a rich-text control: the RTF reader's sink and the
// markup translator. Each case converts a small text into a fresh control and compares the
// control's paragraphs, alignment, indentation and emphasis (RichTextDump.h).
#include <gtest/gtest.h>
#include <wx/richtext/richtextctrl.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GuiTestTools.h"
#include "RichTextDump.h"
#include "plat/testing/HostFile.h"
#include "ui/gui/WxRTFCallback.h"
#include "ui/gui/WxRichEditTranslator.h"
#include "ui/markup/MarkdownParser.h"
#include "ui/rtf/RTFReader.h"

namespace {

using gui_test::dumpRichText;

class GuiRichTextSinkTest : public ::testing::Test {
 protected:
  GuiRichTextSinkTest() { freshControl(); }

  // Each conversion writes into a new control.
  void freshControl() {
    if (control_) control_->Destroy();
    control_ = new wxRichTextCtrl(frame_.panel(), wxID_ANY, wxEmptyString, wxPoint(0, 0),
                                  wxSize(300, 200));
  }

  // The RTF text converted through a prepared sink; colour < 0: no text colour.
  std::string rtf(const char* text, int colour = -1) {
    freshControl();
    wxRTFCallback sink;
    sink.setControl(control_);
    if (colour >= 0) sink.setTextColour(wxColour(colour));
    sink.prepare();
    RTFReader reader;
    reader.setCallback(&sink);
    EXPECT_NE(reader.convert(text, 1, 0), nullptr);
    styleDepth_ = sink.content().styleDepth();
    return dumpRichText(control_);
  }

  std::string markup(const char* text, const WxRichEditTranslatorOptions& options = {}) {
    freshControl();
    MarkdownParserOptions parserOptions;
    parserOptions.joinChar = ' ';
    MarkdownParser parser(parserOptions);
    EXPECT_EQ(parser.parse(text).errors, 0);
    WxRichEditTranslator translator(control_, options);
    parser.translate(translator);
    return dumpRichText(control_);
  }

  gui_test::ShownFrame frame_;
  wxRichTextCtrl* control_ = nullptr;
  size_t styleDepth_ = 0;  // the styles the RTF sink left begun
};

TEST_F(GuiRichTextSinkTest, ParagraphBreaksAreWrittenOnlyBeforeMoreText) {
  wxRTFCallback sink;
  sink.setControl(control_);
  sink.prepare();
  sink.addText("a");
  sink.endParagraph();
  EXPECT_EQ(dumpRichText(control_), "L:a");  // the first letter is written at the first break
  sink.endParagraph();
  EXPECT_EQ(dumpRichText(control_), "L:a\nL:");
  sink.addText("b");
  EXPECT_EQ(dumpRichText(control_), "L:a\nL:\nL:");  // "b" waits for the flush
  sink.endParagraph();
  sink.finish();
  EXPECT_EQ(dumpRichText(control_), "L:a\nL:\nL:b");  // no paragraph after the last text
}

TEST_F(GuiRichTextSinkTest, RtfFormattingReachesTheControl) {
  struct Case {
    const char* name;
    const char* rtf;
    const char* expected;
  };
  const Case cases[] = {
      {"bold ends once at the first pard", "{\\rtf1 \\b a\\pard b\\pard c}", "L:*a*bc"},
      {"styles switch off in any order", "{\\rtf1 \\b x\\i y\\b0 z\\i0 w}", "L:*x**/y/*/z/w"},
      {"off without on changes nothing", "{\\rtf1 \\b0\\i0\\ulnone plain \\ul u}", "L:plain _u_"},
      {"alignment per paragraph", "{\\rtf1 \\qc mid\\par\\pard\\qr right\\par\\pard left}",
       "C:mid\nR:right\nL:left"},
      {"pard ends the indentation", "{\\rtf1 \\li720 in\\par\\pard out}", "L+127:in\nL:out"},
      {"empty paragraph between two", "{\\rtf1 a\\par\\par b}", "L:a\nL:\nL:b"},
      {"bytes of one character stay whole", "{\\rtf1 caf\xc3\xa9 \\'e9t\\u233?}",
       "L:caf\xc3\xa9 \xc3\xa9t\xc3\xa9"},
      {"a TAB after text keeps a gap (the TAB of a cell comes with the next text and its style)",
       "{\\rtf1 \\pard\\intbl Seats\\cell{\\b Price}\\cell\\row\\pard\\tab a\\tab b \\tab\\tab c}",
       "L:Seats* \tPrice*\nL:\ta \tb \t\tc"},
      {"formatting ends with its group",
       "{\\rtf1 {\\i Italic} and {\\ul underlined} {\\b text}.\\par}",
       "L:/Italic/ and _underlined_ *text*."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtf(c.rtf), c.expected) << c.name;
  }
}

// A licence written by a word processor: the words it writes into every paragraph ("itap0",
// "ilvl0", "insrsid...") leave the text upright; only the one italic word of the document is.
TEST_F(GuiRichTextSinkTest, AWordProcessorsLicenceIsItalicOnlyWhereItSaysSo) {
  const std::string text =
      plat::testing::readHostFile(std::string(RTF_FIXTURES_DIR) + "/licence-abiword.rtf");
  ASSERT_FALSE(text.empty());
  const std::string dump = rtf(text.c_str());
  EXPECT_NE(dump.find(" the /Tarn/ renderer."), std::string::npos) << dump;
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '/'), 2) << dump;
  EXPECT_NE(dump.find("*End-User Licence Agreement*"), std::string::npos) << dump;
  EXPECT_NE(dump.find("this *licence agreement* carefully"), std::string::npos) << dump;
}

// Documents written by word processors (the RTF reader's fixtures) in the window: the paragraphs
// hold the text the writer put in (a table's row is a paragraph, its cells a TAB apart; hidden text
// and footnotes left out), and bold and italic end where the writer ended them.
TEST_F(GuiRichTextSinkTest, WordProcessorsDocumentsShowTheTextTheyHold) {
  struct Document {
    const char* rtf;
    const char* text;  // the text the writer put in (AbiWord writes its title field without it)
    std::vector<const char*> styled;  // paragraphs as the dump shows them, with their styles
  };
  const std::string styledTerms =
      "The *bold* and /italic/ words end where they should, at the caf\xC3\xA9.";
  const std::vector<const char*> styledCyrillic = {
      "*\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD0\xBE\xD0\xBD\xD0\xBD\xD0\xBE"
      "\xD0\xB5 "
      "\xD1\x81\xD0\xBE\xD0\xB3\xD0\xBB\xD0\xB0\xD1\x88\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5*",
      "*\xD0\x96\xD0\xB8\xD1\x80\xD0\xBD\xD1\x8B\xD0\xB9* \xD0\xB8 "
      "\xD0\xBE\xD0\xB1\xD1\x8B\xD1\x87"
      "\xD0\xBD\xD1\x8B\xD0\xB9 \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82."};
  const Document documents[] = {
      {"terms-libreoffice.rtf", "terms.txt", {styledTerms.c_str()}},
      {"terms-abiword.rtf", "terms-abiword.txt", {styledTerms.c_str()}},
      {"terms-cp1251.rtf", "terms-cp1251.txt", styledCyrillic},
      // The same Cyrillic text in a Cyrillic font of a Western document.
      {"terms-fcharset204.rtf", "terms-cp1251.txt", styledCyrillic},
      // Cyrillic, Greek and CJK text, tabs and lists (AbiWord writes its list items without their
      // bullets and numbers).
      {"world-libreoffice.rtf", "world.txt", {}},
      {"world-abiword.rtf", "world-abiword.txt", {}},
  };
  auto readFixture = [](const char* name) {
    return plat::testing::readHostFile(std::string(RTF_FIXTURES_DIR) + "/" + name);
  };
  // The paragraphs with text: the dump's alignment and style marks and the blanks around the text
  // left out (the sources hold no '*', '/' or '_').
  auto textLines = [](const std::string& text, bool dump) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (dump) {
        // The space the window writes before a TAB after text is no text of the document.
        for (size_t at = line.find(" \t"); at != std::string::npos; at = line.find(" \t", at)) {
          line.erase(at, 1);
        }
        line = line.substr(line.find(':') + 1);
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](char c) { return c == '*' || c == '/' || c == '_'; }),
                   line.end());
      }
      const size_t begin = line.find_first_not_of(" \t");
      if (begin == std::string::npos) continue;
      lines.push_back(line.substr(begin, line.find_last_not_of(" \t") + 1 - begin));
    }
    return lines;
  };
  for (const Document& doc : documents) {
    SCOPED_TRACE(doc.rtf);
    const std::string rtfText = readFixture(doc.rtf);
    ASSERT_FALSE(rtfText.empty());
    const std::string dump = rtf(rtfText.c_str());
    EXPECT_EQ(textLines(dump, true), textLines(readFixture(doc.text), false)) << dump;
    for (const char* paragraph : doc.styled) {
      EXPECT_NE(dump.find(std::string(":") + paragraph + "\n"), std::string::npos)
          << paragraph << " in\n"
          << dump;
    }
  }
}

TEST_F(GuiRichTextSinkTest, RtfTextColourSurvivesResets) {
  rtf("{\\rtf1 \\b a\\b0\\pard b\\par\\pard\\ul c}", 0x3366CC);
  const wxColour colour(0x3366CC);
  for (long pos : {0L, 1L, 3L}) {
    EXPECT_EQ(gui_test::richTextColourAt(control_, pos), colour) << "position " << pos;
  }
  // Every style the sink began is ended, or is one of its current set: after the reset at the end
  // of the text, the colour and the left alignment.
  EXPECT_EQ(styleDepth_, 2u);
}

TEST_F(GuiRichTextSinkTest, MarkupBecomesParagraphsListsAndEmphasis) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // The control's own first paragraph stays empty; the heading's empty paragraph takes the
      // plain text that follows.
      {"heading then text", "# Title\n\nSome **bold** and *it*",
       "L:\nC:*Title*\nL:Some *bold* and /it/"},
      {"paragraph then plain text", "one\ntwo\n\nthree", "L:\nL:one two\nL:three"},
      {"bullet list", "- one\n- two", "L:\nL:- one\nL:- two"},
      {"nested list indents its items", "1. a\n\t- b\n2. c", "L:\nL:1. a\nL+120:- b\nL:2. c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(markup(c.text), c.expected) << c.name;
  }
}

TEST_F(GuiRichTextSinkTest, MarkupColourOptionColoursTheText) {
  WxRichEditTranslatorOptions options;
  options.flags |= kRichEditTextColour;
  options.colour = 0x0000FF;  // red in the low byte
  markup("Red text\n\n- item", options);
  EXPECT_EQ(gui_test::richTextColourAt(control_, 1), wxColour(255, 0, 0));
  EXPECT_EQ(gui_test::richTextColourAt(control_, control_->GetLastPosition() - 1),
            wxColour(255, 0, 0));
}

}  // namespace
