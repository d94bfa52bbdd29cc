// The password field of a dialog page: an edit field whose box masks what is typed and whose text
// is stored as typed (never trimmed). The engine keeps the variable of a password field out of
// every file it writes.
#pragma once

#include "ui/gui/EditBoxField.h"

namespace WxFields {

class PasswordField : public EditBoxField {
 public:
  PasswordField(int index, const FieldSpec& spec, int spacing);

  void create(int x, int& y, int& id, bool show) override;
};

}  // namespace WxFields
