// The folder field of a dialog page: a label on the left third, a text box and a browse button
// "..." that opens the folder chooser. Every text the field takes (typed, chosen, or read from the
// variable) is cleaned as a path; a cleaned path longer than kFieldTextMax bytes is never cut: the
// field shows it, does not store it, and is invalid until it is short enough. Shown, enabled and
// empty (after cleaning), the field is invalid too, and so is a folder that is no full path or
// whose names the file system or the run's journal cannot hold (TUtils::folderFault): then a line
// under the box names the folder and why (the page's Next stays disabled meanwhile).
//
// The folder chooser works on the host: it starts at the box's path mapped from its Windows form
// to the host, and the folder picked there enters the variable in Windows form.
#pragma once

#include <string>

#include "ui/gui/DialogField.h"

class wxStaticText;
class wxTextCtrl;
class wxWindow;

namespace WxFields {

class DirectoryField : public DialogField {
 public:
  DirectoryField(int index, const FieldSpec& spec, int spacing);

  void onCommand(int id) override;
  void create(int x, int& y, int& id, bool show) override;
  void destroy() override;
  void enable(bool on) override;
  void raise() override;
  void loadValue() override;
  void storeValue() override;
  void layout(int& y) override;
  bool validate() override;

  wxStaticText* label() const { return label_; }
  // The line under the box that tells why the folder cannot be used (shown only then).
  wxStaticText* faultLine() const { return fault_; }
  wxTextCtrl* textBox() const { return box_; }
  wxWindow* browseButton() const { return button_; }

  // Asks for a folder, starting at a host path: the host path picked, or false when cancelled.
  // The default shows the toolkit's folder chooser; tests replace it.
  using FolderChooser = bool (*)(wxWindow* parent, const std::string& startHostPath,
                                 std::string* chosenHostPath);
  static void setFolderChooser(FolderChooser chooser);

 private:
  // The box text cleaned as a path (not cut).
  std::string cleanedBoxText() const;
  // A typed or chosen change: a path that fits is stored cleaned and the page refreshed as the
  // variable asks (with its fields when the path became or stopped being empty or too long).
  void onTextChanged(wxCommandEvent& event);
  void applyBoxColours();
  // Why the box's folder cannot be installed into ("" when it can, or when the box is empty).
  std::string faultText() const;

  bool inChange_ = false;
  bool tooLong_ = false;  // the box holds a path that does not fit
  wxStaticText* label_ = nullptr;
  wxTextCtrl* box_ = nullptr;
  wxWindow* button_ = nullptr;
  wxStaticText* fault_ = nullptr;
};

// A text cleaned as a path (TUtils::cleanPath), not cut.
std::string cleanedPath(const std::string& text);

}  // namespace WxFields
