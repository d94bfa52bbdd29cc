// The console questions of the dialog fields: one small class per field type. A question asks
// through the input provider and stores the answer in the field's variable through the engine;
// each first evaluates the field's Condition and does nothing when it is false.
#pragma once

struct FieldSpec;
class InputProvider;
class InstallExchangeInfo;

namespace ConsoleInterface {

class ConsoleField {
 public:
  ConsoleField() = default;
  ConsoleField(const ConsoleField&) = delete;
  ConsoleField& operator=(const ConsoleField&) = delete;
  virtual ~ConsoleField();

  // 1 when the field was asked and its variable stored; 0 when its Condition is false; -1 when
  // the answer could not be used and the run was ended (a folder that is not a full path, given
  // unattended).
  virtual int ask(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine) = 0;
};

// The decimal number at the start of a text, as the C library's "%d" reads it (blanks and a sign
// before the digits); false when there is none or it lies beyond int.
bool readLeadingInt(const char* text, int* value);

}  // namespace ConsoleInterface
