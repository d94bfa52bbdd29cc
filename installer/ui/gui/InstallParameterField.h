// The summary field of a dialog page: a read-only line that repeats a choice of an earlier page.
// It shows the field label and, beside it, the variable's value in readable form, by the kind
// named in Content: "Directory" (the cleaned path), "CheckBox" ("Yes" or "No"), "RadioButtons"
// (the chosen option's text from Description), "EditBox" (the text), "Info" (Description itself);
// any other Content shows "Error reading parameter!". A value too wide for its column is shortened
// with "..." (a path drops middle folders, a text is cut after a whole word) and then carries the
// whole text as its tool tip. The field never writes its variable; a shown and enabled folder
// summary without a path is invalid.
#pragma once

#include <string>

#include "ui/gui/DialogField.h"

class wxStaticText;
class wxWindow;

namespace WxFields {

// What a summary field shows, by Content.
enum SummaryKind {
  kSummaryError = 0,
  kSummaryDirectory = 30,
  kSummaryCheckBox = 31,
  kSummaryRadioButtons = 32,
  kSummaryInfo = 35,
  kSummaryEditBox = 36,
};

class InstallParameterField : public DialogField {
 public:
  InstallParameterField(int index, const FieldSpec& spec, int spacing);

  void create(int x, int& y, int& id, bool show) override;
  void destroy() override;
  void enable(bool on) override;
  void raise() override;
  void loadValue() override;
  void layout(int& y) override;
  bool validate() override;

  // Computes the full and display texts and the tool tips from a variable value (null: nothing).
  void showValue(const char* value);
  // The display text from the full text, shortened to the value column; true when shortened.
  bool fitValueText();
  // The label's tool tip: Tooltip, else (with useDescription) Description, else none.
  void setLabelToolTip(bool useDescription);
  // The text with the variables expanded and its separators made backslashes, as the window's
  // tool tip (none for a missing text or window, or an empty expansion).
  void setExpandedToolTip(const char* text, wxWindow* window);

  int kind() const { return kind_; }
  const std::string& fullText() const { return full_; }
  const std::string& displayText() const { return display_; }
  const std::string& optionToolTip() const { return optionToolTip_; }
  bool shortened() const { return shortened_; }
  wxStaticText* label() const { return label_; }
  wxStaticText* value() const { return value_; }

 private:
  // The width of a text in the panel's font.
  int widthOf(const std::string& text) const;
  // The shortened forms of a path and of a text of words.
  void shortenPath(int available);
  void shortenWords(int available);
  // The value's text and tool tip from the texts.
  void updateValueControl();
  // The texts' own colours for the valid or invalid state.
  void applyColours(bool always);

  wxStaticText* label_ = nullptr;
  wxStaticText* value_ = nullptr;
  std::string full_;
  std::string display_;
  std::string optionToolTip_;
  bool shortened_ = false;
  int kind_ = kSummaryError;
};

}  // namespace WxFields
