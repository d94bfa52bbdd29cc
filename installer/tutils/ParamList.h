// The program's arguments as a list of named parameters ("-name=value", "--name value", ...), in
// the order they were read, duplicates included. Names compare ignoring ASCII case; every lookup by
// name takes the first match.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"
#include "tutils/Param.h"

namespace TUtils {

class ParamList {
 public:
  ParamList() : params_(100) {}
  ParamList(const ParamList&) = delete;
  ParamList& operator=(const ParamList&) = delete;
  ~ParamList() { clear(); }

  // Deletes every parameter and frees the storage.
  void clear();

  int count() const { return params_.count(); }
  // Parameter i (0 <= i < count), owned by the list.
  Param* at(int i) const { return params_.at(i); }

  // Reads the arguments (without the program name). Returns 0, or -1 for a value that belongs to no
  // parameter; the parameters read before stay in the list.
  int parseArgs(const PArray<CharString>& args);
  // Reads a whole command line: skips the program name, then as parseString.
  int parseCommandLine(const char* commandLine, char escape);
  // Reads a command-line text without the program name. Returns 0; -1 when an item does not begin
  // with '-'; -2 when a quoted value is not closed.
  int parseString(const char* text, char escape);

  // Index of the first parameter after index `after` with that name; -1 when there is none, or when
  // after + 1 is negative or not below the count.
  int indexOf(const char* name, int after) const;
  // True when found; out = the value read like atoi (leading blanks, sign, digits; 32-bit).
  bool getInt(const char* name, int* out) const;
  // True when found; out (optional) = the value text, owned by the list.
  bool getValue(const char* name, const char** out = nullptr) const;
  // The value text, or null.
  const char* value(const char* name) const;
  // The value read like atoi, 0 when absent; found (optional) tells whether it was there.
  int intValue(const char* name, bool* found = nullptr) const;

 private:
  const Param* find(const char* name) const;

  PArray<Param*> params_;
};

}  // namespace TUtils
