/*
 * Turns the value of a variable into a read-only row of label and text. Both create and loadValue
 * read the variable and pass it to showValue, which derives the full text by kind, fits it to the
 * column as the display text and then refreshes the value control. The full text is kept because
 * validate judges the field by it, and applyColours in turn asks validate. Create has to come
 * first: it makes the two controls and sets the row height that layout adds to y.
 */
#include "ui/gui/InstallParameterField.h"

#include <algorithm>
#include <vector>

#include <wx/control.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "engine/InstallExchangeInfo.h"
#include "engine/TextCut.h"
#include "tutils/AsciiChars.h"
#include "tutils/CharString.h"
#include "tutils/PathClean.h"
#include "tutils/TextSplit.h"
#include "ui/gui/DirectoryField.h"
#include "ui/gui/MainFrame.h"
#include "ui/gui/WxColour.h"

namespace WxFields {

namespace {

// The comparison ignores case, so "checkbox" finds kSummaryCheckBox; a word that is not in the
// table ends as the error kind.
int summaryKind(const char* content) {
  struct Entry {
    const char* word;
    int kind;
  };
  static const Entry kKinds[] = {
      {"Directory", kSummaryDirectory},       {"CheckBox", kSummaryCheckBox},
      {"RadioButtons", kSummaryRadioButtons}, {"Info", kSummaryInfo},
      {"EditBox", kSummaryEditBox},
  };
  for (const Entry& entry : kKinds) {
    if (TUtils::equalsIgnoreCase(content, entry.word)) return entry.kind;
  }
  return kSummaryError;
}

std::vector<std::string> splitPieces(const char* text, char separator) {
  PArray<TUtils::CharString> pieces;
  const int count = TUtils::splitText(text, separator, pieces);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    const char* piece = pieces.at(i).text();
    out.emplace_back(piece ? piece : "");
  }
  return out;
}

// Rounds up, so halving a positive count again and again stops at 1 and never reaches 0: 5, 3, 2,
// 1.
int ceilHalf(int n) { return (n + 1) / 2; }

}  // namespace

InstallParameterField::InstallParameterField(int index, const FieldSpec& spec, int spacing)
    : DialogField(index, spec, spacing), kind_(summaryKind(spec.content.c_str())) {}

void InstallParameterField::create(int x, int& y, int& id, bool show) {
  if (!page_) return;
  shown_ = show;
  const int w = spec_.width;
  // A width of 400 with a spacing of 10 gives the label 155 and the value 235, which is also the
  // width fitValueText allows. Change the two together.
  const int labelWidth = (2 * w) / 5 - spacing_ / 2;
  const int valueWidth = w - labelWidth - spacing_;
  wxPanel* panel = page_->panel();
  label_ = new wxStaticText(panel, id, wxString::FromUTF8(spec_.label.c_str()), wxPoint(x, y),
                            wxSize(labelWidth, -1), 0, "staticText");
  label_->Show(show);
  ++id;
  std::string value;
  readVariable(TUtils::kPathBufferSize, &value);
  // The label must exist by now because showValue sets its tool tip. The value control does not
  // exist yet, so showValue skips it and create supplies its text and tool tip below.
  showValue(value.c_str());
  value_ = new wxStaticText(panel, id, wxControl::EscapeMnemonics(wxString::FromUTF8(display_)),
                            wxPoint(x + labelWidth + spacing_, y), wxSize(valueWidth, -1), 0,
                            "staticText");
  value_->Show(show);
  ++id;
  if (!optionToolTip_.empty()) {
    setExpandedToolTip(optionToolTip_.c_str(), value_);
  } else if (shortened_) {
    value_->SetToolTip(wxString::FromUTF8(full_));
  }
  applyColours(true);
  height_ = label_->GetSize().GetHeight() + spacing_;
  // A hidden field still gets its controls, ids and height, so that layout can show it later; it
  // just takes no room yet.
  if (show) y += height_;
}

void InstallParameterField::showValue(const char* value) {
  if (!value) return;
  // An option tip left from an earlier choice would keep updateValueControl from removing the old
  // tool tip.
  optionToolTip_.clear();
  switch (kind_) {
    case kSummaryDirectory:
      full_ = cleanedPath(cutText(value, kFieldTextMax));
      setLabelToolTip(true);
      break;
    case kSummaryCheckBox: {
      int n = 0;
      full_ = leadingInt(value, &n) && n != 0 ? "Yes" : "No";
      setLabelToolTip(true);
      break;
    }
    case kSummaryEditBox:
      full_ = cutText(value, kFieldTextMax);
      setLabelToolTip(true);
      break;
    case kSummaryRadioButtons: {
      int n = 0;
      // A value that cannot be read as a number selects option 0, while a number outside the
      // options, or one whose option is empty, shows the raw value.
      if (!leadingInt(value, &n)) n = 0;
      const std::vector<std::string> options = splitPieces(spec_.description.c_str(), ';');
      const int count = static_cast<int>(options.size());
      full_ = n >= 0 && n < count && !options[static_cast<size_t>(n)].empty()
                  ? options[static_cast<size_t>(n)]
                  : cutText(value, kFieldTextMax);
      if (!spec_.tooltip.isEmpty() && label_) {
        const std::vector<std::string> tips = splitPieces(spec_.tooltip.text(), ';');
        const int c = static_cast<int>(tips.size());
        // A single tip, or more tips than options, means that the first belongs to the label and
        // the options start one later. With three options and four tips, option 1 takes tips[2];
        // with three tips it takes tips[1] and the label gets none.
        const bool labelEntry = c == 1 || c > count;
        if (labelEntry) setExpandedToolTip(tips[0].c_str(), label_);
        // An index without a piece of its own leaves the value without an option tool tip.
        const int tip = labelEntry ? n + 1 : n;
        if (c >= count && tip >= 0 && tip < c) {
          optionToolTip_ = tips[static_cast<size_t>(tip)];
          if (value_) setExpandedToolTip(optionToolTip_.c_str(), value_);
        }
      }
      break;
    }
    case kSummaryInfo:
      full_ = spec_.description.c_str();
      // The description is already the visible value here, so it is not offered again as the
      // label's tool tip.
      setLabelToolTip(false);
      break;
    default:
      full_ = "Error reading parameter!";
      break;
  }
  // Fitting comes before the control update, which reads both the display text and this flag.
  shortened_ = fitValueText();
  updateValueControl();
}

void InstallParameterField::updateValueControl() {
  if (!value_) return;
  value_->SetLabelText(wxString::FromUTF8(display_));
  if (shortened_) {
    value_->SetToolTip(wxString::FromUTF8(full_));
  } else if (optionToolTip_.empty()) {
    // A tool tip of an earlier, longer value must not stay behind.
    value_->UnsetToolTip();
  }
}

int InstallParameterField::widthOf(const std::string& text) const {
  return page_ ? page_->textExtent(text.c_str()).GetWidth() : 0;
}

// Only folder, option and edit box texts are shortened; the other kinds keep their full text even
// when it is too wide. Without a page widthOf gives 0, so there is no real measurement to go by.
bool InstallParameterField::fitValueText() {
  display_ = full_;
  const int available = (3 * spec_.width) / 5 - spacing_ / 2;
  if (widthOf(full_) <= available) return false;
  switch (kind_) {
    case kSummaryDirectory:
      shortenPath(available);
      return true;
    case kSummaryRadioButtons:
    case kSummaryEditBox:
      shortenWords(available);
      return true;
    default:
      return false;
  }
}

void InstallParameterField::shortenPath(int available) {
  std::vector<size_t> after;  // the positions just after each separator
  for (size_t i = 0; i < full_.size(); ++i) {
    if (full_[i] == '\\' || full_[i] == '/') after.push_back(i + 1);
  }
  const int t = static_cast<int>(after.size());
  if (t <= 2) {
    // Whole characters are dropped before three dots; a text shorter than the dots becomes them.
    wxString text = wxString::FromUTF8(full_);
    text = text.length() >= 3 ? text.Left(text.length() - 3) + "..." : wxString("...");
    // Each pass removes the dots and one more character, so "abcdef..." becomes "abcde...", until
    // the text fits or only the dots remain.
    while (widthOf(text.utf8_string()) > available && text.length() >= 4) {
      text = text.Left(text.length() - 4) + "...";
    }
    display_ = text.utf8_string();
    return;
  }
  // A larger m keeps more folders, split between head and tail. For C:\a\b\c\d\e.txt (t = 5), m =
  // 2 gives C:\a\...\d\e.txt and m = 3 gives C:\a\b\...\d\e.txt. With m from 1 to t - 1 both
  // indexes stay inside the list.
  auto build = [&](int m) {
    const size_t head = after[static_cast<size_t>(ceilHalf(m))];
    const size_t tail = after[static_cast<size_t>(t - 1 - m / 2)] - 1;
    return cutText(full_.substr(0, head) + "..." + full_.substr(tail), kFieldTextMax);
  };
  int m = ceilHalf(t - 1);
  display_ = build(m);
  while (widthOf(display_) > available && m > 1) {
    m = ceilHalf(m);
    display_ = build(m);
  }
  // Searches between a form that fits (or the smallest, m = 1) and an upper bound that is never
  // chosen. In the example m = 2 gives lo 2 and hi 4, so only 3 is tried; if it fits, the last
  // line builds (3 + 4) / 2 = 3.
  int lo = m;
  int hi = std::min(2 * m, t - 1);
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (widthOf(build(mid)) > available) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  display_ = build((lo + hi) / 2);
}

// The cuts lie at spaces, which are never part of a multibyte UTF-8 character. "one two three
// four" has the cuts 0, 3, 7, 13 and 18, so build(2) gives "one two...". Halving finds a count
// that fits, then the search tries larger ones, here 3.
void InstallParameterField::shortenWords(int available) {
  std::vector<size_t> cuts{0};
  for (size_t i = 0; i < full_.size(); ++i) {
    if (full_[i] == ' ') cuts.push_back(i);
  }
  cuts.push_back(full_.size());
  const int last = static_cast<int>(cuts.size()) - 1;
  auto build = [&](int k) { return full_.substr(0, cuts[static_cast<size_t>(k)]) + "..."; };
  int k = last;
  do {
    k = ceilHalf(k);
    display_ = build(k);
  } while (widthOf(display_) > available && k > 1);
  int lo = k;
  int hi = std::min(2 * k, last);
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (widthOf(build(mid)) > available) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  display_ = build((lo + hi) / 2);
}

void InstallParameterField::setLabelToolTip(bool useDescription) {
  if (!label_) return;
  const bool hasTooltip = !spec_.tooltip.isEmpty();
  if (useDescription && !spec_.description.empty()) {
    setExpandedToolTip(hasTooltip ? spec_.tooltip.text() : spec_.description.c_str(), label_);
  } else if (hasTooltip) {
    setExpandedToolTip(spec_.tooltip.text(), label_);
  }
}

void InstallParameterField::setExpandedToolTip(const char* text, wxWindow* window) {
  InstallExchangeInfo* e = engine();
  if (!text || !window || !e) return;
  // The call without a buffer yields the size for the one allocated next; the second call fills
  // it. An empty expansion leaves the window's present tool tip alone.
  const int size = e->expandVariables(text, nullptr, 0, false);
  if (size < 1) return;
  TUtils::CharString buffer = refStringFromBuffer(text, size);
  char* data = buffer.data();
  if (!data) return;
  e->expandVariables(text, data, size, false);
  TUtils::unifySeparators(data, 0);
  window->SetToolTip(wxString::FromUTF8(data));
}

void InstallParameterField::loadValue() {
  if (!engine() || !shown_) return;
  std::string value;
  readVariable(TUtils::kPathBufferSize, &value);
  showValue(value.c_str());
}

void InstallParameterField::applyColours(bool always) {
  const int invalidColour = spec_.invalidColours.foreground;
  // Without an invalid colour the state cannot alter the look, so layout's calls end here; create
  // passes true to set the normal colour once.
  if (!themed() || (!always && invalidColour == kColourNone)) return;
  int colour = spec_.labelColours.foreground;
  if (!validate() && invalidColour != kColourNone) colour = invalidColour;
  // A colour not given goes back to the default, so that the invalid colour does not stay.
  const wxColour own = colour != kColourNone ? colourFromBgr(colour) : wxNullColour;
  if (label_) label_->SetOwnForegroundColour(own);
  if (value_) value_->SetOwnForegroundColour(own);
}

void InstallParameterField::layout(int& y) {
  if (!label_ || !value_) return;
  InstallExchangeInfo* e = engine();
  if (!e || !e->evaluateCondition(spec_.condition.c_str())) {
    // y is left unchanged, so the next field moves up into the gap.
    shown_ = false;
    label_->Hide();
    value_->Hide();
    return;
  }
  // Must be set before applyColours, since validate accepts a field that is not shown.
  shown_ = true;
  const int row = layoutRow(y);
  label_->Move(label_->GetPosition().x, row);
  value_->Move(value_->GetPosition().x, row);
  label_->Show();
  value_->Show();
  applyColours(false);
  y += height_;
}

// Judges the text of the last showValue and does not read the variable again.
bool InstallParameterField::validate() {
  if (!shown_ || !enabled_) return true;
  return kind_ != kSummaryDirectory || !full_.empty();
}

void InstallParameterField::destroy() {
  if (label_) label_->Destroy();
  if (value_) value_->Destroy();
  // The frame can keep a dropped field alive until the running engine call ends, so the pointers
  // are cleared and later calls skip the deleted controls.
  label_ = nullptr;
  value_ = nullptr;
}

void InstallParameterField::enable(bool on) {
  enabled_ = on;
  if (label_) label_->Enable(on);
  if (value_) value_->Enable(on);
}

void InstallParameterField::raise() {
  if (!shown_) return;
  if (label_) label_->Raise();
  if (value_) value_->Raise();
}

}  // namespace WxFields
