/*
 * Fills a read-only rich-text control in timed slices. show drops the old text, starts a writer
 * and writes the first slice; idle events then write one slice each until the writer is done, and
 * the size of the next slice follows from how long the last one took.
 */
#include "ui/gui/RichTextView.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/stopwatch.h>

#include "ui/gui/RichTextContent.h"
#include "ui/gui/RichTextWriter.h"

namespace {

// Paragraphs of the first slice: more than a page shows.
constexpr size_t kFirstSliceParagraphs = 64;
// A slice grows or shrinks by this factor towards kSliceMs, within these bounds.
constexpr size_t kSliceGrowth = 2;
constexpr size_t kMinSliceParagraphs = 8;
constexpr size_t kMaxSliceParagraphs = 4096;

}  // namespace

RichTextView::RichTextView(wxWindow* parent, wxWindowID id, const wxPoint& position,
                           const wxSize& size)
    : wxRichTextCtrl(parent, id, wxEmptyString, position, size,
                     wxVSCROLL | wxBORDER_STATIC | wxTE_MULTILINE | wxTE_READONLY,
                     wxDefaultValidator, "text") {
  Bind(wxEVT_IDLE, &RichTextView::onIdle, this);
}

RichTextView::~RichTextView() = default;

void RichTextView::show(std::unique_ptr<RichTextContent> content) {
  // The writer goes first, since it points to the old content and to a paragraph that Clear
  // deletes.
  writer_.reset();
  Clear();
  content_ = std::move(content);
  if (!content_) return;
  writer_ = std::make_unique<RichTextWriter>(this, content_.get());
  sliceParagraphs_ = kFirstSliceParagraphs;
  fillSlice();
  // An idle event may not come by itself, so the loop is woken once; after that onIdle asks for
  // each further turn.
  if (!filled()) wxWakeUpIdle();
}

bool RichTextView::filled() const { return !writer_ || writer_->done(); }

void RichTextView::fillSlice() {
  if (!writer_ || writer_->done()) return;
  wxStopWatch watch;
  writer_->write(sliceParagraphs_);
  LayoutContent();
  Refresh(false);
  // The next slice aims at kSliceMs.
  const long took = watch.Time();
  // With a 40 ms aim, 64 paragraphs in 15 ms lead to 128 next and in 90 ms to 32; from 20 to 80 ms
  // the size stays.
  if (took < kSliceMs / 2) {
    sliceParagraphs_ = std::min(kMaxSliceParagraphs, sliceParagraphs_ * kSliceGrowth);
  } else if (took > kSliceMs * 2) {
    sliceParagraphs_ = std::max(kMinSliceParagraphs, sliceParagraphs_ / kSliceGrowth);
  }
}

void RichTextView::onIdle(wxIdleEvent& event) {
  // Lets the control's own idle handling run too.
  event.Skip();
  if (filled()) return;
  fillSlice();
  if (!filled()) event.RequestMore();
}
