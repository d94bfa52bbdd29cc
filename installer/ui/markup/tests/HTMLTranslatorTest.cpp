// The HTML translators: the document frame, escapes, the layout of lists and quotes, the font
// element of the installer's variant, and well-formed HTML by an independent reader.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/testing/HostTool.h"
#include "plat/testing/ScopedTempFolder.h"
#include "ui/markup/BasicHTMLTranslator.h"
#include "ui/markup/InstallerHTMLTranslator.h"
#include "ui/markup/MarkdownParser.h"

namespace {

// The markup text translated with the translator; the parse must succeed.
std::string translate(const char* markup, QGMTranslator& translator) {
  MarkdownParserOptions options;
  // The default joins lines with a line feed; a space keeps a text of several source lines on one
  // output line.
  options.joinChar = ' ';
  MarkdownParser parser(options);
  const MarkdownParseResult r = parser.parse(markup);
  EXPECT_EQ(r.errors, 0) << markup;
  parser.translate(translator);
  // Both ways of fetching the output must agree; returning a std::string then copies it, since
  // result() is valid only while the translator lives.
  TUtils::CharString copy;
  translator.copyResult(copy);
  EXPECT_STREQ(copy.text(), translator.result());
  return translator.result();
}

// Replaces the default flags with the two layout flags alone, so the document frame is left out;
// blocks still start two levels deep, as they would inside html and body.
BasicHTMLTranslatorOptions bodyOnly() {
  BasicHTMLTranslatorOptions options;
  options.flags = kHtmlIndentLines | kHtmlEndLines;
  return options;
}

TEST(MarkupBasicHTMLTranslator, AnEmptyDocumentIsTheSevenHeaderLinesAndTheTwoFooterLines) {
  BasicHTMLTranslator html{BasicHTMLTranslatorOptions{}};
  // The frame is driven directly, without a parser, so nothing can stand between the header and
  // the footer.
  html.beginDocument();
  html.endDocument();
  EXPECT_STREQ(html.result(),
               "<!DOCTYPE html>\n<html>\n\t<head>\n\t\t<title>[Untitled]</title>\n"
               "\t\t<meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">\n"
               "\t</head>\n\t<body>\n\t</body>\n</html>\n");
}

TEST(MarkupBasicHTMLTranslator, TitleCustomFrameAndLineOptions) {
  BasicHTMLTranslatorOptions options;
  options.title = "Licence";
  options.indentChar = ' ';
  options.indentWidth = 2;
  BasicHTMLTranslator titled(options);
  EXPECT_NE(translate("x", titled).find("\n    <title>Licence</title>\n"), std::string::npos);

  // A custom header is written as it stands, with no line end added, so the heading's indentation
  // (two levels of two spaces) follows "<div>" on the same line.
  options.header = "<div>";
  options.footer = "</div>";
  BasicHTMLTranslator custom(options);
  EXPECT_EQ(translate("# T", custom), "<div>    <h1>T</h1>\n</div>");

  // With no flags set, the header and footer still held in options are not written either.
  options.flags = 0;
  BasicHTMLTranslator bare(options);
  EXPECT_EQ(translate("# T\n\n- a", bare), "<h1>T</h1><ul><li>a</li></ul>");
}

TEST(MarkupBasicHTMLTranslator, TextsAreEscaped) {
  BasicHTMLTranslator html(bodyOnly());
  // The only line of a text becomes a plain node, so it gets no <p> and no line end; the
  // apostrophe passes unescaped.
  EXPECT_EQ(translate("a < b & c \"q\" 'x' > d", html),
            "a &lt; b &amp; c &quot;q&quot; 'x' &gt; d");
}

TEST(MarkupBasicHTMLTranslator, AListItemStaysOpenUntilANestedListEndsItsLine) {
  BasicHTMLTranslator html(bodyOnly());
  // The nested list is a child of the first item, so that item's end tag comes after </ol> on a
  // line of its own, while "c" closes on its own line of text.
  EXPECT_EQ(translate("- a\n  1. b\n- c", html),
            "\t\t<ul>\n"
            "\t\t\t<li>a\n"
            "\t\t\t\t<ol>\n"
            "\t\t\t\t\t<li>b</li>\n"
            "\t\t\t\t</ol>\n"
            "\t\t\t</li>\n"
            "\t\t\t<li>c</li>\n"
            "\t\t</ul>\n");
}

TEST(MarkupBasicHTMLTranslator, HeadingsParagraphsQuotesAndRuns) {
  BasicHTMLTranslator html(bodyOnly());
  // The blank line after it turns text into a paragraph. "quoted" stays a plain node, so it has
  // neither <p> nor line end, and the quote's end tag follows it with its two tabs.
  EXPECT_EQ(translate("## Two\n\nSome *it* and **b**.\n\nnext\n\n> quoted\n\na. x", html),
            "\t\t<h2>Two</h2>\n"
            "\t\t<p>Some <em>it</em> and <strong>b</strong>.</p>\n"
            "\t\t<p>next</p>\n"
            "\t\t<blockquote>\n"
            "quoted\t\t</blockquote>\n"
            "\t\t<ol type=\"a\">\n"
            "\t\t\t<li>x</li>\n"
            "\t\t</ol>\n");
}

TEST(MarkupInstallerHTMLTranslator, TheFontElementCarriesColourAndSize) {
  InstallerHTMLTranslatorOptions options;
  options.flags = kHtmlFontColour | kHtmlFontSize;
  options.colour = 255;  // red in the low byte
  options.fontSize = 12;
  InstallerHTMLTranslator html(options);
  const std::string out = translate("x", html);
  // The font element lies inside the body. Its end tag adds no line end, so the tab of </body>
  // follows directly; the font size 12 comes out as size 2.
  EXPECT_NE(out.find("\t<body>\n<font color=\"#ff0000\" size=\"2\">\nx\n</font>\t</body>\n"),
            std::string::npos)
      << out;

  // The lowest byte is written first: 0x11, 0x22, 0x33.
  EXPECT_STREQ(htmlColourText(0x00332211).text(), "#112233");
  // html.flags holds the layout flags, apart from the font flags in flags, which keep their
  // default here.
  InstallerHTMLTranslatorOptions none;
  none.html.flags = 0;
  InstallerHTMLTranslator plain(none);
  EXPECT_EQ(translate("x", plain), "x");
}

// Every construct of the language in one document, read back by libxml2's HTML parser.
TEST(MarkupBasicHTMLTranslator, TheDocumentIsWellFormedHtml) {
  // A missing xmllint fails the test instead of skipping it.
  ASSERT_TRUE(plat::testing::hostToolExists("xmllint")) << "install libxml2-utils";
  const char* markup =
      "# Licence <agreement>\n\n"
      "Read **all** of it & *agree*; \"quotes\" too.\n"
      "Second line.\n\n"
      "1. first\n"
      "2. second\n"
      "   - nested __bold__\n"
      "   - nested two\n"
      "3. third\n\n"
      "> a quote\n"
      "> > inside\n\n"
      "a. alpha\n"
      "b. beta\n\n"
      "###### small\n\n"
      "last line";
  for (int variant = 0; variant < 2; ++variant) {
    std::string out;
    if (variant == 0) {
      BasicHTMLTranslator html{BasicHTMLTranslatorOptions{}};
      out = translate(markup, html);
    } else {
      InstallerHTMLTranslatorOptions options;
      options.flags = kHtmlFontColour | kHtmlFontSize;
      // Read from the low byte up this is 00, 80, 80, that is "#008080".
      options.colour = 0x00808000;
      InstallerHTMLTranslator html(options);
      out = translate(markup, html);
    }
    plat::testing::ScopedTempFolder folder("markup-html");
    const std::string file = folder.file("doc.html");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint reads it.
    std::ofstream(file, std::ios::binary) << out;
    const plat::testing::HostToolRun run =
        plat::testing::runHostTool({"xmllint", "--html", "--noout", file});
    EXPECT_EQ(run.exitCode, 0) << run.err << out;
    // The HTML reader repairs many faults and merely reports them, so the error output must be
    // empty as well.
    EXPECT_EQ(run.err, "") << out;
  }
}

}  // namespace
