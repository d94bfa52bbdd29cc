// Writes a RichTextContent into a rich-text control: the paragraphs and runs the content gained
// since the last write become the objects of the control's buffer, made directly (a paragraph, its
// text objects, their attributes and positions), not through the control's editing calls, each of
// which moves the caret and lays the buffer out again, so that a licence written run by run took
// time that grew with the square of its length.
//
// The content's first paragraph is the buffer's own first paragraph (a cleared control holds one,
// empty). The last paragraph written may gain runs and its attributes later (a sink that writes as
// it goes); every other part is written once. Positions are kept as the buffer's own range update
// would set them. Writing neither lays out nor refreshes the control: whoever shows the text does
// (RichTextView, a slice at a time).
//
// The content and the control are not owned; both outlive the writer. GUI thread only.
#pragma once

#include <cstddef>
#include <limits>

class RichTextContent;
class wxRichTextCtrl;
class wxRichTextParagraph;

class RichTextWriter {
 public:
  RichTextWriter(wxRichTextCtrl* control, const RichTextContent* content);

  // Writes what the content gained, at most `paragraphs` paragraphs begun anew (the runs the last
  // written paragraph gained always). True when everything is written.
  bool write(size_t paragraphs = std::numeric_limits<size_t>::max());
  bool done() const;
  // The buffer's position after the text written so far (where the next paragraph begins).
  long end() const { return next_; }

 private:
  // Appends the runs of the content's paragraph `index` from run `from` on to the buffer's
  // paragraph, and sets the paragraph's attributes and positions.
  void fill(wxRichTextParagraph* paragraph, size_t index, size_t from);

  wxRichTextCtrl* control_;
  const RichTextContent* content_;
  size_t paragraphs_ = 0;  // paragraphs of the content begun in the buffer
  size_t runs_ = 0;        // runs of the last of them written
  wxRichTextParagraph* last_ = nullptr;
  long lastStart_ = 0;  // where the last paragraph begins
  long next_ = 0;       // where the next paragraph begins
};
