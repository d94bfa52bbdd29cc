/*
 * Builds the error text at construction: the arguments are formatted in full first, and only the
 * finished text is cut.
 */
#include "engine/GenericError.h"

#include "engine/FormatText.h"
#include "engine/TextCut.h"

GenericError::GenericError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  formatMessage(format, args);
  va_end(args);
}

GenericError::~GenericError() = default;

void GenericError::formatMessage(const char* format, va_list args) {
  message_ = cutText(formatToString(format, args), kMessageMax);
}
