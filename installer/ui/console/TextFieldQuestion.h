// The shared body of the three text questions (directory, edit box, password): the current and
// default values of the field's variable read into path-sized buffers, the question asked, the
// default taken after an abort, the answer tidied and stored.
#pragma once

struct FieldSpec;
class InputProvider;
class InstallExchangeInfo;

namespace ConsoleInterface {

enum class TextTidy { kCleanPath, kTrimSpaces, kAsTyped };

int askTextField(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine,
                 bool echo, TextTidy tidy);

}  // namespace ConsoleInterface
