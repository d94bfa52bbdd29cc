// Small operations on texts and caller buffers.
#pragma once

namespace TUtils {

// "%x.%02x.%02x" of bits 16-23, 8-15 and 0-7 of the version, written as formatText does.
int versionText(unsigned version, char* buffer, int size);
// Lower-cases A-Z in place; a null text is ignored.
void toLowerInPlace(char* text);
// Searches the texts one after another, each after the end of the previous one's match. Returns the
// position of the last one, or null when any is missing, an argument is null or the count is 0.
const char* findSequence(const char* text, const char* const* texts, int count);
// Bit i (modulo 32) is set when piece i of the reference (split at the separator) is not empty and
// equals a piece of the list, A-Z and a-z counting as the same. 0 when either text is null or empty
// or the separator is 0.
int tokenMask(const char* list, const char* reference, char separator);
// Copies the source, every byte other than 0-9, A-Z and a-z becoming '_'. The target must hold the
// source's length + 1 bytes. Returns the length.
int sanitizeName(const char* source, char* target);
// Copies the number text, putting the locale's decimal point in place of its first '.' or ','. The
// target must hold the text and a longer decimal point. Returns the length.
int localiseDecimalPoint(const char* number, char* target);

}  // namespace TUtils

using TUtils::findSequence;
using TUtils::tokenMask;
using TUtils::toLowerInPlace;
