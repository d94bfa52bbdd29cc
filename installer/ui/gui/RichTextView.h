// The rich-text view of a page's text (the RichEditText element): a read-only rich-text control
// that shows a RichTextContent a slice at a time, so that the page appears at once whatever the
// length of its text, and the window stays responsive while a long licence fills.
//
// show writes and lays out the first slice at once (enough for the first screen); the rest follows
// in slices of some kSliceMs milliseconds each, one slice per idle turn of the window's event loop
// (the toolkit hands out the user's input and draws the window before it goes idle): a click on
// Cancel or Back is taken up between two slices. A slice writes whole paragraphs (RichTextWriter)
// and lays out only what it wrote. Leaving the page destroys the view and the slices still to come
// with it.
//
// GUI thread only.
#pragma once

#include <memory>

#include <wx/richtext/richtextctrl.h>

class RichTextContent;
class RichTextWriter;

class RichTextView : public wxRichTextCtrl {
 public:
  // Milliseconds of work a slice aims at.
  static constexpr int kSliceMs = 40;

  RichTextView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);
  ~RichTextView() override;

  // Shows the content (the view owns it from now on), replacing what it showed.
  void show(std::unique_ptr<RichTextContent> content);
  // Whether every paragraph of the content is written and laid out.
  bool filled() const;

 private:
  // Writes and lays out one slice.
  void fillSlice();
  // An idle turn: the next slice, and another turn asked for while there is more.
  void onIdle(wxIdleEvent& event);

  std::unique_ptr<RichTextContent> content_;
  std::unique_ptr<RichTextWriter> writer_;
  size_t sliceParagraphs_ = 0;
};
