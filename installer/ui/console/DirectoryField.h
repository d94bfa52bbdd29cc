// The question of a Directory field (type 30): a path, echoed; an empty answer keeps the current
// value (else the default), an aborted one takes the default. The answer is stored cleaned as a
// path (trimmed, '/' turned into '\', runs of '\' collapsed). It must then be a full path (a drive
// or network name and a folder): another answer is refused and asked again, and one given
// unattended ends the run as a failure before anything was changed.
#pragma once

#include "ui/console/ConsoleField.h"

namespace ConsoleInterface {

class DirectoryField : public ConsoleField {
 public:
  int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) override;
};

}  // namespace ConsoleInterface
