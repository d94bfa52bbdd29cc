// The shared body of the three text questions (directory, edit box, password): the current and
// default values of the field's variable read into path-sized buffers, the question asked, the
// default taken after an abort, the answer tidied and stored.
#pragma once

struct FieldSpec;
class InputProvider;
class InstallExchangeInfo;

namespace ConsoleInterface {

enum class TextTidy { kCleanPath, kTrimSpaces, kAsTyped };

// 1 when the answer was stored, 0 when the field's Condition is false. A folder (kCleanPath) must
// be a full path (TUtils::isFullPath): one that is not is refused with a message and asked again;
// when asking again cannot help (unattended answers, or a question aborted to a default that is
// not one either), nothing is stored, the run is ended as a failure (InstallExchangeInfo::failRun)
// and the result is -1.
int askTextField(const FieldSpec* field, InputProvider* provider, InstallExchangeInfo* engine,
                 bool echo, TextTidy tidy);

}  // namespace ConsoleInterface
