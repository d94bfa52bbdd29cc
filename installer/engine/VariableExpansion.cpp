// Expanding variable references: "[NAME]" in script texts and conditions (expandVariables), "$NAME"
// in templates (expandDollarVariables).
#include <cstring>
#include <string>
#include <vector>

#include "engine/Installer.h"
#include "engine/TextCut.h"

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A "[" opens a reference only when a name character follows it (or the text ends there).
bool opensReference(char next) {
  return next == '\0' || isAsciiAlnum(next) || next == '_' || next == '$';
}

// Characters of a "$NAME" reference's name.
bool isDollarNameChar(char c) { return isAsciiAlnum(c) || c == '_' || c == '$'; }

// A reference's text (name and modifiers) is looked up cut to 1023 bytes; a longer one is reported
// only from this length on.
constexpr int kReferenceMax = 1023;
constexpr int kReferenceWarnAbove = 1024;
// Values looked up for a "$NAME" reference hold at most 1023 bytes.
constexpr int kDollarValueMax = 1023;

}  // namespace

bool Installer::expandReferences(const char* text, bool stopOnMissing, std::string* out,
                                 std::vector<unsigned char>* literalMask) {
  out->clear();
  if (literalMask) literalMask->clear();
  // With a mask, the quotes of the output are followed: a reference met inside quotes gives literal
  // text, which the condition reader never takes for a closing quote.
  bool inQuotes = false;
  auto put = [&](const std::string& piece, bool literal) {
    out->append(piece);
    if (!literalMask) return;
    for (char c : piece) {
      literalMask->push_back(literal ? 1 : 0);
      if (!literal && c == '\'') inQuotes = !inQuotes;
    }
  };

  for (size_t i = 0; text[i] != '\0';) {
    if (text[i] != '[' || !opensReference(text[i + 1])) {
      put(std::string(1, text[i]), false);
      ++i;
      continue;
    }
    const char* start = text + i + 1;
    const char* close = std::strchr(start, ']');
    size_t length = close ? static_cast<size_t>(close - start) : std::strlen(start);
    std::string reference = cutText(std::string(start, length), kReferenceMax);
    if (length > static_cast<size_t>(kReferenceWarnAbove)) {
      logDebug("WARNING: Variable [%s] is too long in the expression \"%s\"", reference.c_str(),
               text);
    }
    i += 1 + length + (close ? 1 : 0);

    // Only a complete reference (closed by its "]", no apostrophe inside) lies wholly inside the
    // quotes; one whose text runs over an apostrophe is pasted as the script wrote it.
    bool complete = close != nullptr && reference.find('\'') == std::string::npos;
    char value[PathText::kSize] = {};
    if (getVariable(reference.c_str(), value, sizeof value) == -1) {
      logDebug("WARNING: Variable [%s] is not initialized in the expression: \"%s\"",
               reference.c_str(), text);
      if (stopOnMissing) {
        out->clear();
        if (literalMask) literalMask->clear();
        return false;
      }
      // The reference's own text comes back whole, with a "]" when it lacked one (its apostrophes
      // keep their role): a long bracketed run of a file whose variables are expanded, such as a
      // list of numbers, is no variable and stays as it was, not cut to a reference's length.
      put("[" + std::string(start, length) + "]", false);
      continue;
    }
    put(value, inQuotes && complete);
  }
  return true;
}

int Installer::expandVariables(const char* text, char* dest, int size, bool stopOnMissing) {
  if (dest && size > 0) dest[0] = '\0';
  if (!text || !*text) return 0;
  std::string expanded;
  if (!expandReferences(text, stopOnMissing, &expanded, nullptr)) return 0;
  if (dest && size > 0) copyCut(dest, expanded.c_str(), size);
  return static_cast<int>(expanded.size()) + 1;
}

bool Installer::expandTemplate(const char* templateText, int maxLength, std::string* value) {
  value->clear();
  if (!templateText) return false;
  for (const char* p = templateText; *p != '\0';) {
    if (*p != '$') {
      if (static_cast<int>(value->size()) + 1 > maxLength) return false;
      value->push_back(*p++);
      continue;
    }
    const char* nameStart = ++p;
    while (isDollarNameChar(*p)) ++p;
    const std::string name(nameStart, p);
    if (name.empty() || name.size() > static_cast<size_t>(kDollarValueMax)) return false;
    char found[kDollarValueMax + 1] = {};
    if (getVariable(name.c_str(), found, sizeof found) == -1) return false;
    size_t n = std::strlen(found);
    if (static_cast<int>(value->size() + n) > maxLength) return false;
    value->append(found, n);
  }
  return true;
}

int Installer::expandDollarVariables(const char* templateText, char* dest, int size) {
  if (!dest || size < 1) return 0;
  std::string value;
  bool ok = expandTemplate(templateText, size - 1, &value);
  // On failure the destination holds the output up to the point where the expansion stopped.
  copyCut(dest, value.c_str(), size);
  return ok ? 1 : 0;
}
