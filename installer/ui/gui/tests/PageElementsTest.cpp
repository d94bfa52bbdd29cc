// The static elements of a page: labels with their Details, the three text views in their native
// format and in the markup language, HTML links, conditions, elements kept across sub-dialogs and
// slide shows.
#include <gtest/gtest.h>
#include <wx/html/htmlwin.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GuiPageFixture.h"
#include "GuiTestTools.h"
#include "RichTextDump.h"
#include "plat/Env.h"
#include "plat/testing/HostFile.h"
#include "plat/testing/Utf16Bytes.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/PageTextNotices.h"
#include "ui/gui/ColourHtmlBody.h"
#include "ui/gui/PageIds.h"

namespace {

using gui_test::GuiPage;

// The page tests write a dialog script as a string, put any payload it names into the engine, then
// load and open the page through GuiPage and examine the real wx windows that result. Payload goes
// in before the page is loaded. Windows are looked up by element name, and a null result means
// that the element has no window; ids, bitmaps and conditions are read from the frame's own
// element list instead. Later states are reached by setting an engine variable and refreshing, or
// by moving to another sub-dialog. Text views of different kinds are compared as plain strings
// through viewText().
const char kNext[] = "<Button x=\"400\" y=\"350\" Name=\"Next\">Next</Button>";

// A text element is a panel with the box's size and a wxStaticText inside it that carries the
// text, font and alignment. Only direct children are searched and the first match wins. A null
// panel gives null, so callers can pass a failed lookup straight in and assert on the label alone.
wxStaticText* labelOf(wxWindow* panel) {
  if (!panel) return nullptr;
  for (wxWindow* child : panel->GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) return label;
  }
  return nullptr;
}

// Details is a list separated by semicolons, read without regard to case: "center;BOLD" sets both
// alignment and weight, and the empty entry in "Right;;italics" is passed over. The script's &amp;
// arrives as a plain ampersand, and the two characters backslash and n become a real line break.
TEST(GuiPageElements, TextLabelsTakeTheirDetails) {
  GuiPage page;
  page.load(
      std::string("<A w=\"500\" h=\"390\">") + kNext +
      "<Text Name=\"Centred\" x=\"10\" y=\"10\" w=\"200\" h=\"20\" "
      "Details=\"center;BOLD\">Hello &amp; welcome</Text>"
      "<Text Name=\"Right\" x=\"10\" y=\"40\" w=\"200\" h=\"40\" "
      "Details=\"Right;;italics\">Two\\nlines</Text>"
      "<Text Name=\"Plain\" x=\"10\" y=\"90\" w=\"200\" h=\"20\" Details=\"left\">Plain</Text>"
      "<Text Name=\"Empty\" x=\"10\" y=\"120\" w=\"200\" h=\"20\"/>"
      "</A>");
  page.open();
  struct Case {
    const char* name;
    const char* text;
    long alignment;
    wxFontWeight weight;
    wxFontStyle style;
  };
  // Left alignment is expected as 0 because wxALIGN_LEFT has no bit of its own, so "left" and a
  // label without Details look the same here.
  const Case cases[] = {
      {"Centred", "Hello & welcome", wxALIGN_CENTRE_HORIZONTAL, wxFONTWEIGHT_BOLD,
       wxFONTSTYLE_NORMAL},
      {"Right", "Two\nlines", wxALIGN_RIGHT, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC},
      {"Plain", "Plain", 0, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
      {"Empty", "", 0, wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxWindow* panel = page.element(c.name);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsShown());  // no condition: the page shows it
    wxStaticText* label = labelOf(panel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel().utf8_string(), c.text);
    // The style also holds bits that have nothing to do with alignment, so the mask keeps just the
    // two that the cases name.
    EXPECT_EQ(label->GetWindowStyle() & (wxALIGN_CENTRE_HORIZONTAL | wxALIGN_RIGHT), c.alignment);
    EXPECT_EQ(label->GetFont().GetWeight(), c.weight);
    EXPECT_EQ(label->GetFont().GetStyle(), c.style);
  }
}

// A label wraps within its box; one whose box is too small ends in an ellipsis and shows its whole
// text as a tool tip, as does a button whose label is too wide for it.
TEST(GuiPageElements, TextsThatDoNotFitEndInAnEllipsisAndShowWholeAsToolTip) {
  const std::string title = "Installing Tarn for SketchUp on this machine";
  const std::string button = "Continue to the next page";
  GuiPage page;
  // Both labels hold the same title in boxes 120 wide. One is 200 high and has room for several
  // lines, the other is 20 high and has room for one. The button's leading &amp; becomes the mark
  // for its shortcut key, which the tool tip must not show.
  page.load(
      "<A w=\"500\" h=\"390\">"
      "<Button x=\"400\" y=\"350\" w=\"80\" h=\"28\" Name=\"Next\">&amp;" +
      button +
      "</Button>"
      "<Text Name=\"Wrapped\" x=\"10\" y=\"10\" w=\"120\" h=\"200\" Details=\"bold\">" +
      title +
      "</Text>"
      "<Text Name=\"Cut\" x=\"200\" y=\"10\" w=\"120\" h=\"20\" Details=\"bold\">" +
      title + "</Text></A>");
  page.open();
  struct Case {
    const char* name;
    bool cut;
  };
  for (const Case& c : {Case{"Wrapped", false}, Case{"Cut", true}}) {
    SCOPED_TRACE(c.name);
    wxWindow* panel = page.element(c.name);
    wxStaticText* label = labelOf(panel);
    ASSERT_NE(label, nullptr);
    const wxString shown = label->GetLabel();
    // The '\0' switches off wxSplit's escape character, which is a backslash by default, so the
    // text is cut at line breaks and nowhere else.
    const wxArrayString lines = wxSplit(shown, '\n', '\0');
    EXPECT_EQ(lines.size() > 1, !c.cut) << shown;
    EXPECT_EQ(shown.EndsWith("..."), c.cut) << shown;
    // "Ag" has both an ascender and a descender, so its extent stands for a full line. Line count
    // times this height must stay within the panel, and the loop below checks the width of each
    // line in the same way.
    const int lineHeight = label->GetTextExtent("Ag").GetHeight();
    EXPECT_LE(static_cast<int>(lines.size()) * lineHeight, panel->GetSize().GetHeight());
    for (const wxString& line : lines) {
      EXPECT_LE(label->GetTextExtent(line).GetWidth(), panel->GetSize().GetWidth()) << line;
    }
    // The tool tip repeats the whole title only where the label was cut; a text that wrapped
    // completely must have none.
    EXPECT_EQ(label->GetToolTipText().utf8_string(), c.cut ? title : "");
  }
  // Buttons are kept apart from the page's elements, so this one is fetched from the frame by its
  // id.
  wxWindow* next = page.gui.frame()->findButton(kFirstMainButtonId)->window;
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->GetLabel().EndsWith("...")) << next->GetLabel();
  EXPECT_LT(next->GetLabel().length(), button.length());
  EXPECT_EQ(next->GetToolTipText().utf8_string(), button);
}

// What a text view shows, by kind.
std::string viewText(wxWindow* window) {
  // The rich text dump starts each paragraph with its alignment, L or C, and a colon, and sets
  // bold text between asterisks and italics between slashes. The three control classes do not
  // derive from one another, so the order of these casts does not matter.
  if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) return gui_test::dumpRichText(rich);
  if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) {
    // A paragraph begins with a line break in the text form.
    std::string text = html->ToText().utf8_string();
    const size_t begin = text.find_first_not_of('\n');
    return begin == std::string::npos ? std::string() : text.substr(begin);
  }
  if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetValue().utf8_string();
  // A null window reaches this line too, since each dynamic_cast of null gives null. A missing
  // view therefore fails as a readable mismatch instead of a crash.
  return "<no view>";
}

using plat::testing::utf16Bytes;

// A text its editor marked with a byte-order mark (UTF-16 as Windows saves "Unicode" text, UTF-8
// with its mark) is read in its encoding, whatever its format.
TEST(GuiPageElements, TextViewsShowTheirPayloadInTheFormatTheirDetailsName) {
  struct Case {
    const char* tag;
    const char* details;
    std::string payload;
    const char* expected;
  };
  // The same "**x**" stays literal without Details and turns bold with the markup language named,
  // in whatever case. A rich view given text that is not RTF shows it as it is. A "# Terms"
  // heading becomes a centred bold paragraph between two empty ones. The byte-order mark before
  // "first" is a literal of its own because a hex escape takes in all hex digits that follow, and
  // the f would otherwise join \xBF.
  const Case cases[] = {
      {"RichEditText", "", "{\\rtf1 Hello \\b bold\\b0}", "L:Hello *bold*"},
      {"RichEditText", "", "**x**", "L:**x**"},
      {"RichEditText", "quillmarkdown", "**x**", "L:*x*"},
      {"PlainEditText", "", "**x**\r\nnext", "**x**\nnext"},
      {"PlainEditText", "QuillMarkdown", "- one\n- two", "- one\n- two\n"},
      {"HtmlEditText", "", "<html><body><p>a &amp; b</p></body></html>", "a & b"},
      {"HtmlEditText", "QUILLMARKDOWN", "**a** & b", "a & b"},
      {"PlainEditText", "",
       utf16Bytes(u"\u041B\u0438\u0446\u0435\u043D\u0437\u0438\u044F\r\n\t\u4E2D"),
       "\xD0\x9B\xD0\xB8\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB7\xD0\xB8\xD1\x8F\n\t\xE4\xB8\xAD"},
      {"PlainEditText", "",
       "\xEF\xBB\xBF"
       "first\r\nsecond",
       "first\nsecond"},
      {"RichEditText", "", "\xEF\xBB\xBF{\\rtf1 Hello \\b bold\\b0}", "L:Hello *bold*"},
      {"RichEditText", "QuillMarkdown", "\xEF\xBB\xBF# Terms", "L:\nC:*Terms*\nL:"},
      {"RichEditText", "QuillMarkdown", utf16Bytes(u"**\u03B1**\r\n"), "L:*\xCE\xB1*"},
      {"HtmlEditText", "", utf16Bytes(u"<html><body><p>\u00E9</p></body></html>"), "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.details + " " + c.expected);
    GuiPage page;
    // The payload's name has a neutral extension, so the tag and its Details are what choose the
    // format.
    page.s.engine.payload["text.dat"] = c.payload;
    page.load(std::string("<A w=\"500\" h=\"390\">") + kNext + "<" + c.tag +
              " Name=\"View\" x=\"10\" y=\"10\" w=\"300\" h=\"200\" Details=\"" + c.details +
              "\">text.dat</" + c.tag + "></A>");
    page.open();
    // The script says "View" and the lookup says "view": element names match without regard to
    // case.
    wxWindow* view = page.element("view");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsShown());
    EXPECT_EQ(viewText(view), c.expected);
  }
}

// LibreOffice's plain-text exports of one licence (Cyrillic, Greek and CJK, tabs, lists): UTF-8
// with its byte-order mark, and UTF-16 with CR LF as Windows saves "Unicode" text. Both show the
// text as written.
TEST(GuiPageElements, PlainTextLicencesShowAsTheirWriterSavedThem) {
  const std::string fixtures = RTF_FIXTURES_DIR;
  // The UTF-8 file serves as the expected text for both encodings. Its first three bytes are
  // checked to be the mark before they are removed, so a fixture saved without one stops the test
  // here instead of losing its first letters.
  std::string expected = plat::testing::readHostFile(fixtures + "/world-utf8.txt");
  ASSERT_EQ(expected.compare(0, 3, "\xEF\xBB\xBF"), 0);
  expected.erase(0, 3);
  for (const char* file : {"world-utf8.txt", "world-utf16.txt"}) {
    SCOPED_TRACE(file);
    GuiPage page;
    page.s.engine.payload["licence.txt"] = plat::testing::readHostFile(fixtures + "/" + file);
    page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
              "<PlainEditText Name=\"View\" x=\"10\" y=\"10\" w=\"300\" h=\"200\">licence.txt"
              "</PlainEditText></A>");
    page.open();
    wxWindow* view = page.element("view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(viewText(view), expected);
  }
}

// A view whose condition does not hold has no window; one whose text the payload lacks (or that
// cannot be read) says so: a licence is never left out without a word.
TEST(GuiPageElements, TextViewsWithoutTheirConditionHaveNoWindowAndAMissingTextIsSaidSo) {
  // SHOW starts at 0, so "Later" does not hold its condition and "Now" does. The three views whose
  // payload is absent cover one control of each kind, because each has to put the notice on screen
  // in its own way.
  GuiPage page;
  page.s.engine.payload["text.rtf"] = "{\\rtf1 Hello}";
  page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
                "<RichEditText Name=\"Missing\" x=\"10\" y=\"10\" w=\"300\" h=\"50\">"
                "nothing.rtf</RichEditText>"
                "<RichEditText Name=\"Later\" Condition=\"[SHOW]==1\" x=\"10\" y=\"70\" w=\"300\" "
                "h=\"50\">text.rtf</RichEditText>"
                "<PlainEditText Name=\"Now\" Condition=\"[SHOW]==0\" x=\"10\" y=\"130\" w=\"300\" "
                "h=\"50\">text.rtf</PlainEditText>"
                "<HtmlEditText Name=\"Gone\" x=\"10\" y=\"190\" w=\"300\" h=\"50\">"
                "nothing.html</HtmlEditText>"
                "<PlainEditText Name=\"Lost\" x=\"10\" y=\"250\" w=\"300\" h=\"50\">"
                "nothing.txt</PlainEditText></A>",
            "", "<Value Name=\"SHOW\" DataType=\"value\">0</Value>");
  page.open();
  ASSERT_NE(page.element("Missing"), nullptr);
  EXPECT_EQ(viewText(page.element("Missing")), std::string("L:") + kTextNotShown);
  ASSERT_NE(page.element("Gone"), nullptr);
  EXPECT_EQ(viewText(page.element("Gone")), kTextNotShown);
  ASSERT_NE(page.element("Lost"), nullptr);
  EXPECT_EQ(viewText(page.element("Lost")), kTextNotShown);
  EXPECT_EQ(page.element("Later"), nullptr);
  ASSERT_NE(page.element("Now"), nullptr);
  EXPECT_TRUE(page.element("Now")->IsShown());
  // The condition becomes true: the view that was not loaded stays without window.
  page.s.engine.setVariable("SHOW", "1");
  // Refreshing shows and hides the windows that exist but does not load a text late. This differs
  // from pictures, which get their window on the first refresh that makes their condition true.
  page.gui.refreshDialog(0, -1, 31, false);
  EXPECT_EQ(page.element("Later"), nullptr);
  // The view is hidden, not destroyed, so looking it up still returns a window.
  EXPECT_FALSE(page.element("Now")->IsShown());
}

// An RTF text the reader cannot read whole (a "}" too many, the text cut short) shows as far as it
// was read, then a line in italics says that the rest cannot be shown.
TEST(GuiPageElements, AnRtfTextNotReadWholeShowsWhatWasReadAndSaysSo) {
  struct Case {
    const char* what;
    const char* rtf;
    const char* shown;
  };
  // The slashes are the dump's sign for italics. As no asterisks surround them, the notice must
  // not inherit the bold that was still open where the second text breaks off.
  const std::string rest = std::string("/") + kTextRestNotShown + "/";
  // In the first text the second "}" after the bold b closes the document and the third has
  // nothing left to close, so " c" is never shown. The second text ends with its outer group still
  // open.
  const Case cases[] = {
      {"a '}' too many", "{\\rtf1 a\\par {\\b b}}} c}", "L:a\nL:*b*"},
      {"cut short inside bold", "{\\rtf1 a\\par \\b b", "L:a\nL:*b*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiPage page;
    page.s.engine.payload["text.rtf"] = c.rtf;
    page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
              "<RichEditText Name=\"Terms\" x=\"10\" y=\"10\" w=\"300\" h=\"200\">"
              "text.rtf</RichEditText></A>");
    page.open();
    ASSERT_NE(page.element("Terms"), nullptr);
    // The parentheses join the prefix to a std::string first; without them the expression would
    // begin by adding two character pointers, which does not compile.
    EXPECT_EQ(viewText(page.element("Terms")), c.shown + ("\nL:" + rest));
  }
}

TEST(GuiPageElements, ThemedHtmlPagesTakeTheTextColourInTheirBody) {
  const int blue = 0x00FF0000;  // 0x00BBGGRR
  struct Case {
    const char* page;
    const char* expected;
  };
  // The tag is recognised when written all in lower or all in upper case, and comes back in lower
  // case. The mixed "<Body>" and a text without a body pass through unchanged.
  const Case cases[] = {
      {"<html><body>x</body></html>", "<html><body><font color=\"#0000ff\">x</font></body></html>"},
      {"<BODY>x</BODY>", "<body><font color=\"#0000ff\">x</font></body>"},
      {"<Body>x</Body>", "<Body>x</Body>"},
      {"<body bgcolor=\"red\">x</body>", "<body bgcolor=\"red\">x</font></body>"},
      {"no body", "no body"},
  };
  for (const Case& c : cases) EXPECT_EQ(colourHtmlBody(c.page, blue), c.expected) << c.page;
}

// A file that does not exist gives an empty string, not a failure. The link test relies on this,
// as it polls the record before an opener has created it.
std::string readHostFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A small shell script takes the place of the program that opens links and writes down what it was
// given. The test then sends link events to the view and compares the record with the two
// addresses that may leave the page.
TEST(GuiPageElements, HtmlLinksOpenOutsideAndNeverReplaceThePage) {
  plat::testing::ScopedTempFolder tmp("gui-links");
  const std::string record = tmp.file("opened.txt");
  const std::string opener = tmp.file("opener.sh");
  {
    // The inner block closes the stream, so the script is completely written and no longer open
    // for writing when it is run. It appends with >>, so two openers running at once both leave
    // their line.
    std::ofstream script(opener);
    script << "#!/bin/sh\necho \"$1\" >> '" << record << "'\n";
  }
  ASSERT_EQ(::chmod(opener.c_str(), 0700), 0);
  plat::setEnv("PLAT_SHELL_OPEN", opener);

  GuiPage page;
  page.s.engine.payload["page.html"] = "<html><body><p>Read the terms</p></body></html>";
  page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
            "<HtmlEditText Name=\"Terms\" x=\"10\" y=\"10\" w=\"300\" h=\"200\">page.html"
            "</HtmlEditText></A>");
  page.open();
  auto* html = dynamic_cast<wxHtmlWindow*>(page.element("Terms"));
  ASSERT_NE(html, nullptr);
  // Only the https and mailto links are expected in the record. The relative page, the local file
  // and the script link must be dropped, and none of the five may change what the view shows.
  for (const char* href : {"other.html", "file:///etc/passwd", "javascript:x()",
                           "https://example.invalid/terms", "mailto:help@example.invalid"}) {
    // The event is built by hand and sent through the window's handler, which takes the same route
    // as a click without needing the link's position on screen.
    wxHtmlLinkEvent event(html->GetId(), wxHtmlLinkInfo(href));
    event.SetEventObject(html);
    html->GetEventHandler()->ProcessEvent(event);
  }
  // The openers run on their own: they may write in either order.
  const auto opened = [&] {
    std::vector<std::string> lines;
    std::istringstream in(readHostFile(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> expected = {"https://example.invalid/terms",
                                             "mailto:help@example.invalid"};
  // The whole list is compared, so an additional line from a refused link keeps the condition
  // false until the wait runs out.
  EXPECT_TRUE(gui_test::pumpUntil([&] { return opened() == expected; })) << readHostFile(record);
  EXPECT_EQ(viewText(html), "Read the terms");
  plat::setEnv("PLAT_SHELL_OPEN", "");
}

TEST(GuiPageElements, ConditionsShowAndHideElementsAndPicturesGetTheirWindowWhenFirstShown) {
  GuiPage page;
  page.s.engine.payload["logo"] = gui_test::rawPicture(20, 10, 0xFF336699);
  page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
                "<Border Name=\"Box\" Condition=\"[SHOW]==1\" x=\"10\" y=\"10\" w=\"100\" "
                "h=\"50\"/>"
                "<Image Name=\"Logo\" Condition=\"[SHOW]==1\" x=\"200\" y=\"10\" w=\"100\" "
                "h=\"50\" HAlign=\"center\" VAlign=\"center\">logo</Image></A>",
            "", "<Value Name=\"SHOW\" DataType=\"value\">0</Value>");
  MainFrame* frame = page.open();
  EXPECT_FALSE(page.element("Box")->IsShown());
  // The element list is searched directly because page.element() yields a window, and a picture
  // hidden from the start has none yet. The pointer leads into the frame's list and is used only
  // before the next refresh.
  const PageElement* logo = nullptr;
  for (const PageElement& e : frame->elements(false)) {
    if (e.name.str() == "Logo") logo = &e;
  }
  ASSERT_NE(logo, nullptr);
  // The picture is already decoded when the page opens; just its window waits. The border above,
  // by contrast, has a hidden window from the start.
  EXPECT_TRUE(logo->bitmap.IsOk());
  EXPECT_EQ(logo->window, nullptr);

  page.s.engine.setVariable("SHOW", "1");
  page.gui.refreshDialog(0, -1, kUpdateControls, false);
  EXPECT_TRUE(page.element("Box")->IsShown());
  auto* picture = dynamic_cast<wxStaticBitmap*>(page.element("Logo"));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsShown());
  // Centred in its box: 200 + (100 - 20) / 2, 10 + (50 - 10) / 2.
  EXPECT_EQ(picture->GetRect(), wxRect(240, 30, 20, 10));

  page.s.engine.setVariable("SHOW", "0");
  page.gui.refreshDialog(0, -1, kUpdateControls, false);
  EXPECT_FALSE(page.element("Box")->IsShown());
  // The same pointer is still valid here: once created, the picture's window is hidden and kept.
  EXPECT_FALSE(picture->IsShown());
}

// "One" retains its logo, and "Two" names an element LOGO whose payload "unused" was never
// supplied. The picture can therefore only come from the retained element, while position and
// condition come from the new script.
TEST(GuiPageElements, RetainedElementKeepsItsWindowAcrossSubDialogs) {
  GuiPage page;
  page.s.engine.payload["logo"] = gui_test::rawPicture(20, 10, 0xFF336699);
  page.load(
      "<Steps Special=\"HasSubDialogs\" w=\"500\" h=\"390\">" + std::string(kNext) +
      "<TaskList><One/><Two/></TaskList><SubDialogs>"
      "<One Retain=\"Logo\"><Image Name=\"Logo\" x=\"10\" y=\"10\" w=\"30\" h=\"20\">logo</Image>"
      "<Border Name=\"Gone\" x=\"10\" y=\"100\" w=\"30\" h=\"20\"/></One>"
      "<Two><Border Name=\"Other\" x=\"10\" y=\"100\" w=\"30\" h=\"20\"/>"
      "<Image Name=\"LOGO\" Condition=\"[X]==1\" x=\"200\" y=\"50\" w=\"30\" h=\"20\">unused"
      "</Image></Two>"
      "</SubDialogs></Steps>");
  MainFrame* frame = page.open();
  page.s.engine.goToSubDialog(0, 0, &page.gui);
  ASSERT_EQ(frame->elements(true).size(), 2u);
  // This is a copy, not a reference, because moving to the second sub-dialog rebuilds the list it
  // comes from.
  const PageElement before = frame->elements(true)[0];
  ASSERT_NE(before.window, nullptr);
  EXPECT_EQ(before.id, 350);

  page.s.engine.goToSubDialog(0, 1, &page.gui);
  page.settle();
  const std::vector<PageElement>& sub = frame->elements(true);
  ASSERT_EQ(sub.size(), 2u);
  // The retained element comes first in the new list although "Two" declares it after its border.
  EXPECT_EQ(sub[0].window, before.window);
  EXPECT_EQ(sub[0].id, 350);
  // IsSameAs compares the shared bitmap data, not pixels, so it shows that the picture was carried
  // over and not loaded again.
  EXPECT_TRUE(sub[0].bitmap.IsSameAs(before.bitmap));
  EXPECT_EQ(sub[0].condition.str(), "[X]==1");
  EXPECT_EQ(before.window->GetPosition(), wxPoint(200, 50));
  // New elements count on from the retained one's id.
  EXPECT_EQ(sub[1].name.str(), "Other");
  EXPECT_EQ(sub[1].id, 351);
  // Once the new sub-dialog has taken the element over, nothing may be left waiting in the
  // retained list.
  EXPECT_TRUE(frame->retainedElements().empty());
}

TEST(GuiPageElements, SlideShowsNeverRepeatThePreviousPicture) {
  // Picture k of the show is 10 + k pixels wide, so the bitmap tells which one was loaded.
  auto shown = [](GuiPage& page) {
    for (const PageElement& e : page.gui.frame()->elements(false)) {
      // The result is the picture's number, so a width of 12 gives 2. A show without a valid
      // bitmap gives -1 and a page without a show gives -2, and both fail the ASSERT_GE below.
      if (e.type == kControlSlideShow) return e.bitmap.IsOk() ? e.bitmap.GetWidth() - 10 : -1;
    }
    return -2;
  };
  for (int count : {1, 2, 3}) {
    SCOPED_TRACE(count);
    GuiPage page;
    for (int k = 0; k < count; ++k) {
      // The pictures are found by the element's name followed by a number from 0, so a show of
      // three needs Show0, Show1 and Show2.
      page.s.engine.payload["Show" + std::to_string(k)] = gui_test::rawPicture(10 + k, 5, ~0u);
    }
    page.load(std::string("<A w=\"500\" h=\"390\">") + kNext +
              "<SlideShow Name=\"Show\" x=\"10\" y=\"10\" w=\"100\" h=\"50\">" +
              std::to_string(count) + " pictures</SlideShow></A>");
    page.open();
    int previous = shown(page);
    for (int build = 0; build < 6; ++build) {
      // Showing the dialog again builds the page anew and picks another picture. Six builds give a
      // repeat several chances to appear.
      page.gui.showDialog(0);
      const int now = shown(page);
      ASSERT_GE(now, 0);
      ASSERT_LT(now, count);
      if (count == 1) {
        EXPECT_EQ(now, 0);
      } else {
        EXPECT_NE(now, previous);
        if (count == 2) {
          // With two pictures, not repeating means strict alternation: after 0 comes 1 - 0 = 1,
          // after 1 comes 0.
          EXPECT_EQ(now, 1 - previous);
        }
      }
      previous = now;
    }
  }
}

}  // namespace
