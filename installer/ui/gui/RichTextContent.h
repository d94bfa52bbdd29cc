// A rich text made off the control: paragraphs of styled runs, which the sinks of dialog texts (the
// RTF reader's wxRTFCallback, the markup translator WxRichEditTranslator) build in one pass, and
// which RichTextWriter later writes into a rich-text control, all at once or a slice at a time.
//
// It is built the way the control is written to: a style stack (each begin call stacks the current
// style changed by one attribute, endStyle goes back to the style before the last begin), text
// appended at the end in the current style, and paragraphs added in it:
//   - appendText: the text goes into the last paragraph as a run of the current character style
//     (bold, italic, underline, text colour, font size); when that paragraph holds no text yet, it
//     also takes the current alignment and left indentation, as a paragraph added with that style
//     would have (a line feed in the text starts a new paragraph in the current style);
//   - addParagraph: a new last paragraph with the current alignment and left indentation, holding
//     the text (possibly empty) as a run of the current character style.
// A new content holds one empty paragraph, as a cleared control does. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class RichTextContent {
 public:
  // What a style sets; an attribute whose bit is not set is the control's own.
  enum StyleBit : unsigned {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
    kTextColour = 8,
    kFontSize = 16,
    kAlignment = 32,
    kLeftIndent = 64,
  };
  static constexpr unsigned kCharacterBits = kBold | kItalic | kUnderline | kTextColour | kFontSize;
  static constexpr unsigned kParagraphBits = kAlignment | kLeftIndent;

  struct Style {
    unsigned set = 0;       // StyleBit
    unsigned long rgb = 0;  // the text colour, as wxColour::GetRGB gives it
    int pointSize = 0;      // the font size
    int alignment = 0;      // wxTextAttrAlignment
    int leftIndent = 0;     // tenths of a millimetre
  };
  struct Run {
    Style style;  // its character bits
    std::string text;
  };
  struct Paragraph {
    Style style;  // its paragraph bits
    std::vector<Run> runs;
    // Whether a run holds text.
    bool hasText() const;
  };

  RichTextContent();

  // Back to one empty paragraph and an empty style stack.
  void clear();

  // --- The style stack ---
  void beginBold() { begin(kBold); }
  void beginItalic() { begin(kItalic); }
  void beginUnderline() { begin(kUnderline); }
  void beginTextColour(unsigned long rgb);
  void beginFontSize(int points);
  void beginAlignment(int alignment);
  void beginLeftIndent(int tenthsOfMillimetre);
  // Back to the style before the last begin; nothing when none is left.
  void endStyle();
  size_t styleDepth() const { return stack_.size(); }
  const Style& currentStyle() const { return current_; }

  // --- Writing ---
  void appendText(const std::string& text);
  void addParagraph(const std::string& text = std::string());

  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  // Bytes of text held, for the sizes of slices.
  size_t textBytes() const { return textBytes_; }

 private:
  void begin(unsigned bit);
  Run runOf(const std::string& text) const;
  Style paragraphStyle() const;
  void appendToLast(const std::string& text);

  std::vector<Paragraph> paragraphs_;
  std::vector<Style> stack_;
  Style current_;
  size_t textBytes_ = 0;
};
