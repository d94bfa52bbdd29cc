/*
 * Builds the parameter list from separate arguments or from one command-line text, and answers
 * lookups by name. parseCommandLine only steps over the program name and leaves the rest to
 * parseString, while parseArgs has its own rules for values. The parsers append to what the list
 * already holds, so a caller who wants a fresh list calls clear first. The lookups by name go
 * through find and indexOf, and numbers are converted at each lookup.
 */
#include "tutils/ParamList.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "tutils/AsciiChars.h"

namespace TUtils {

namespace {

// atoi with the 32-bit results of the C runtime: leading white space, an optional sign, decimal
// digits; no digits give 0 and an out-of-range value stops at INT_MAX or INT_MIN.
int atoi32(const char* text) {
  const char* p = text;
  while (isSpaceChar(*p)) ++p;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long v = 0;
  for (; isDigitChar(*p); ++p) {
    v = v * 10 + (*p - '0');
    // Stops one above INT_MAX so that "-2147483648" still comes out exactly, while "2147483648" is
    // cut to INT_MAX below. Stopping here also keeps v far from overflowing on long digit strings.
    if (v > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// A value enclosed in quotation marks (at least two bytes) loses them.
std::string unquoted(const char* v) {
  std::size_t n = std::strlen(v);
  if (n >= 2 && v[0] == '"' && v[n - 1] == '"') return std::string(v + 1, n - 2);
  return std::string(v);
}

}  // namespace

void ParamList::clear() {
  // The list owns its parameters through plain pointers, so they are deleted before the array
  // forgets them. Value texts handed out by the lookups end here too.
  for (int i = 0; i < params_.count(); ++i) delete params_.at(i);
  params_.clear();
}

int ParamList::parseArgs(const PArray<CharString>& args) {
  Param* open = nullptr;  // the parameter that may still take a value
  for (int i = 0; i < args.count(); ++i) {
    const char* a = args.at(i).text();
    // An empty argument is passed over and does not use up the open parameter.
    if (!a || !*a) continue;
    if (a[0] == '-') {
      const char* nameStart = a + 1;
      if (*nameStart == '-') ++nameStart;
      const char* eq = std::strchr(nameStart, '=');
      std::size_t nameLength =
          eq ? static_cast<std::size_t>(eq - nameStart) : std::strlen(nameStart);
      auto* p = new Param();
      p->name.assign(nameStart, nameLength);
      params_.append(p);
      // "-a=" stays open just like "-a", so "-a=", "5" gives a the value 5. After "-a=1" nothing
      // is open, and a following "5" returns -1.
      if (eq && eq[1] != '\0') {
        p->value = unquoted(eq + 1);
        open = nullptr;
      } else {
        open = p;
      }
      continue;
    }
    const char* v = a;
    if (*v == '=') ++v;
    if (!open) return -1;
    if (!*v) continue;  // a lone "=": the open parameter keeps waiting for its value
    open->value = unquoted(v);
    open = nullptr;
  }
  return 0;
}

int ParamList::parseString(const char* text, char escape) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  while (*p) {
    bool quoted = false;
    if (*p == '"') {
      quoted = true;
      ++p;
    }
    if (*p != '-') return -1;
    ++p;
    if (*p == '-') ++p;
    const char* nameEnd = p;
    while (*nameEnd && *nameEnd != ' ' && *nameEnd != '=') ++nameEnd;
    // Held by the unique_ptr until it is appended, so the return for an unclosed quote frees it.
    auto param = std::make_unique<Param>();
    param->name.assign(p, static_cast<std::size_t>(nameEnd - p));
    p = nameEnd;
    while (*p == ' ') ++p;
    // Blanks around "=" are skipped, so "-a = 5" reads like "-a=5". Here a value needs the "=": in
    // "-a 5", a is stored without a value and the "5" then returns -1.
    if (*p == '=') {
      while (*p == '=' || *p == ' ') ++p;
      if (*p == '"') {
        quoted = true;
        ++p;
      }
      const char* end = p;
      // The quotation mark may open before the dash or after the "=", so both "-a=x y" and -a="x
      // y" in these marks give x y. An escape byte directly before a mark keeps it from ending the
      // value.
      if (quoted) {
        while (*end && !(*end == '"' && end[-1] != escape)) ++end;
        if (!*end) return -2;
      } else {
        while (*end && *end != ' ') ++end;
      }
      std::string value(p, static_cast<std::size_t>(end - p));
      // Removes every escape byte, wherever it stands in the value; an escape of 0 turns this off.
      if (escape != '\0') value.erase(std::remove(value.begin(), value.end(), escape), value.end());
      param->value = value;
      p = end;
      if (*p) ++p;  // the byte that ended the value; never beyond the end of the text
    }
    while (*p == ' ') ++p;
    params_.append(param.release());
  }
  return 0;
}

int ParamList::parseCommandLine(const char* commandLine, char escape) {
  if (!commandLine) return 0;
  const char* p = commandLine;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    // An unclosed quotation mark takes in the whole text, which leaves no parameters and a result
    // of 0.
    p = close ? close + 1 : p + std::strlen(p);
  } else {
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return parseString(p, escape);
}

int ParamList::indexOf(const char* name, int after) const {
  // Passing the previous result walks through duplicates: with the names a, b, A, searching "a"
  // after 0 gives 2.
  if (after + 1 < 0 || after + 1 >= params_.count()) return -1;
  for (int i = after + 1; i < params_.count(); ++i) {
    if (params_.at(i)->nameIs(name)) return i;
  }
  return -1;
}

const Param* ParamList::find(const char* name) const {
  int i = indexOf(name, -1);
  return i >= 0 ? params_.at(i) : nullptr;
}

bool ParamList::getInt(const char* name, int* out) const {
  const Param* p = find(name);
  if (!p) return false;
  if (out) *out = atoi32(p->value.c_str());
  return true;
}

bool ParamList::getValue(const char* name, const char** out) const {
  const Param* p = find(name);
  if (!p) return false;
  if (out) *out = p->value.c_str();
  return true;
}

const char* ParamList::value(const char* name) const {
  const Param* p = find(name);
  return p ? p->value.c_str() : nullptr;
}

int ParamList::intValue(const char* name, bool* found) const {
  const Param* p = find(name);
  // An empty value also reads as 0, so only found tells it from a missing parameter.
  if (found) *found = p != nullptr;
  return p ? atoi32(p->value.c_str()) : 0;
}

}  // namespace TUtils
