// Type codes of Ruby values and their names in messages.
//
// The module reports a value's kind with the type codes of the interpreter it was designed for (the
// host's Ruby 2.0 and 2.2), whatever interpreter it runs in: rubyTypeCode translates this
// interpreter's codes into those. Immediates have fixed codes (a Fixnum 21, an inline Float 4, true
// 18, an inline Symbol 20, the undefined marker 27, nil 17, false 19); heap objects have the code
// of their object header, where the codes that moved since (undefined, node, internal class,
// zombie) are mapped back and internal kinds without a counterpart give 26 ("Unknown type").
#pragma once

#include "pim/RubyApi.h"

namespace pim {

// The fixed codes the module's messages and checks use.
enum RubyTypeCode : int {
  kRubyNone = 0,
  kRubyObject = 1,
  kRubyClass = 2,
  kRubyModule = 3,
  kRubyFloat = 4,
  kRubyString = 5,
  kRubyRegexp = 6,
  kRubyArray = 7,
  kRubyHash = 8,
  kRubyStruct = 9,
  kRubyBignum = 10,
  kRubyFile = 11,
  kRubyData = 12,
  kRubyMatch = 13,
  kRubyComplex = 14,
  kRubyRational = 15,
  kRubyNil = 17,
  kRubyTrue = 18,
  kRubyFalse = 19,
  kRubySymbol = 20,
  kRubyFixnum = 21,
  kRubyUnknown = 26,
  kRubyUndef = 27,
  kRubyNode = 28,
  kRubyIclass = 29,
  kRubyZombie = 30,
  kRubyMask = 31,
};

// The code of a value (see above).
int rubyTypeCode(VALUE value);

// The module's name of a code: "None", "Object", ..., "Fixnum", "Undef", ..., "Mask", and
// "Unknown type" for every code the table does not name (16, 22 to 26, anything outside 0 to 31).
const char* rubyTypeName(int code);

}  // namespace pim
