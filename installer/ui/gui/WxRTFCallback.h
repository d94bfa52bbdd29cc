// The sink of the RTF reader that makes the text of a rich-text control (the RichEditText element
// of a dialog page whose text is RTF).
//
// It builds a RichTextContent: text runs are collected and appended to it when formatting changes,
// a paragraph ends or the text is complete ("flush"). A paragraph end adds its paragraph only when
// more text follows, so the text never ends with an empty paragraph. The received bytes are UTF-8
// and bytes of the RTF text as they stand; they are converted together at the flush, so a character
// that arrives byte by byte stays whole (bytes that are no UTF-8 are read as Windows-1252). A TAB
// right after text gets a space before it: the control's next tab stop may lie right after that
// text, and the cells of a table's row (a TAB apart) would then run together.
//
// Formatting is kept as a state (colour, alignment, left indentation, bold, italic, underline) and
// given to the content's style stack as a whole: every change ends the styles this sink began and
// begins the current set again. So a style switched off is the one that ends, whatever was begun
// after it, and "back to plain" (resetFormatting) leaves no alignment, indentation or emphasis
// behind. A style switched off that is not on changes nothing.
//
// The creator stores the control (not owned; its font gives the default size) and, with a colour
// theme, the text colour, then calls prepare before the conversion. Given a content of its own
// (setContent), the sink only builds it, for the control to show later (RichTextView, a slice at a
// time); without one, it builds its own and writes what it gains into the control as it goes
// (RichTextWriter). One conversion per sink. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include <wx/colour.h>

#include "ui/gui/RichTextContent.h"
#include "ui/rtf/RichTextCallback.h"

class RichTextWriter;
class wxRichTextCtrl;

class wxRTFCallback : public RichTextCallback {
 public:
  // Bits of the active styles.
  enum StyleBit : unsigned { kBold = 1, kItalic = 2, kUnderline = 4 };

  wxRTFCallback();
  ~wxRTFCallback() override;

  void setControl(wxRichTextCtrl* control);
  // The content to build instead of writing into the control (not owned; it outlives the sink).
  void setContent(RichTextContent* content);
  const RichTextContent& content() const { return *content_; }
  // Clears the formatting state and the pending breaks, takes the control's font size as the
  // default size and begins the text colour when one is set.
  void prepare();
  // Appends the pending text to the content.
  void flush();

  void addText(const char* text) override;
  void endParagraph() override;
  void setStyle(int kind, bool on) override;
  void setFontSize(int points) override;
  void setAlignment(int alignment) override;
  void resetFormatting() override;
  // The indentation applies to the text still pending as well (no flush first).
  void setLeftIndent(int tenthsOfMillimetre) override;
  void finish() override;
  // The colour of all text from now on (also after resetFormatting).
  virtual void setTextColour(const wxColour& colour);

  unsigned activeStyles() const { return activeStyles_; }
  int pendingBreaks() const { return pendingBreaks_; }
  int defaultPointSize() const { return defaultPointSize_; }

 private:
  // Ends the styles begun so far and begins the current set.
  void applyStyles();
  // Writes what the content gained into the control, when the sink writes as it goes.
  void write();

  std::string pending_;
  wxColour textColour_;
  bool colourSet_ = false;
  bool alignmentActive_ = false;
  int alignment_ = 0;
  unsigned activeStyles_ = 0;
  int defaultPointSize_ = 0;
  bool indentationActive_ = false;
  int indent_ = 0;
  int pendingBreaks_ = 0;
  bool afterText_ = false;  // the last byte added is no blank (a TAB after it gets a space)
  int begun_ = 0;           // styles this sink has on the content's stack
  int pointSize_ = 0;       // setFontSize's size; 0: the control's own
  wxRichTextCtrl* control_ = nullptr;
  RichTextContent ownContent_;
  RichTextContent* content_ = &ownContent_;
  std::unique_ptr<RichTextWriter> writer_;  // when the sink writes as it goes
};
