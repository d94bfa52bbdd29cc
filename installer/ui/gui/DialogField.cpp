#include "ui/gui/DialogField.h"

#include <wx/window.h>

DialogField::DialogField(int index, const FieldSpec& spec, int spacing)
    : spacing_(spacing), index_(index), spec_(spec) {}

DialogField::~DialogField() = default;

void DialogField::onCommand(int) {}

void DialogField::create(int, int&, int&, bool show) { shown_ = show; }

void DialogField::destroy() {
  if (mainControl_) mainControl_->Destroy();
  mainControl_ = nullptr;
}

void DialogField::enable(bool on) {
  enabled_ = on;
  if (mainControl_) mainControl_->Enable(on);
}

void DialogField::raise() {
  if (shown_ && mainControl_) mainControl_->Raise();
}

void DialogField::loadValue() {}

void DialogField::storeValue() {}

void DialogField::layout(int&) {}
