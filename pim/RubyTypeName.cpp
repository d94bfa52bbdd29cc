/*
 * Maps a Ruby value to a numeric kind and a kind to its name for messages. rubyTypeCode sorts out
 * the immediates first and reads an object header only for what remains; rubyTypeName is a plain
 * table over the resulting codes.
 */
#include "pim/RubyTypeName.h"

namespace pim {

int rubyTypeCode(VALUE value) {
  if (RB_FIXNUM_P(value)) return kRubyFixnum;
  // A Float that does not fit the inline form falls through to the heap path, where its header
  // code is the same 4.
  if (RB_FLONUM_P(value)) return kRubyFloat;
  if (value == Qtrue) return kRubyTrue;
  if (RB_STATIC_SYM_P(value)) return kRubySymbol;
  if (value == Qundef) return kRubyUndef;
  if (value == Qnil) return kRubyNil;
  if (value == Qfalse) return kRubyFalse;
  // This reads the object's header, so it is valid only now that the values that point to no
  // object have returned. A dynamically created Symbol lives on the heap and gets 20 here, as an
  // inline one does above.
  const int code = int(RB_BUILTIN_TYPE(value));
  switch (code) {
    case RUBY_T_UNDEF:
      return kRubyUndef;
    case RUBY_T_NODE:
      return kRubyNode;
    case RUBY_T_ICLASS:
      return kRubyIclass;
    case RUBY_T_ZOMBIE:
      return kRubyZombie;
    case RUBY_T_IMEMO:
    case RUBY_T_MOVED:
      return kRubyUnknown;
    default:
      return code;  // 0 to 20 keep their codes
  }
}

// The names are string literals, so the pointer stays valid and must not be freed.
const char* rubyTypeName(int code) {
  switch (code) {
    case kRubyNone:
      return "None";
    case kRubyObject:
      return "Object";
    case kRubyClass:
      return "Class";
    case kRubyModule:
      return "Module";
    case kRubyFloat:
      return "Float";
    case kRubyString:
      return "String";
    case kRubyRegexp:
      return "Regexp";
    case kRubyArray:
      return "Array";
    case kRubyHash:
      return "Hash";
    case kRubyStruct:
      return "Struct";
    case kRubyBignum:
      return "Bignum";
    case kRubyFile:
      return "File";
    case kRubyData:
      return "Data";
    case kRubyMatch:
      return "Match";
    case kRubyComplex:
      return "Complex";
    case kRubyRational:
      return "Rational";
    case kRubyNil:
      return "Nil";
    case kRubyTrue:
      return "True";
    case kRubyFalse:
      return "False";
    case kRubySymbol:
      return "Symbol";
    case kRubyFixnum:
      return "Fixnum";
    case kRubyUndef:
      return "Undef";
    case kRubyNode:
      return "Node";
    case kRubyIclass:
      return "Iclass";
    case kRubyZombie:
      return "Zombie";
    case kRubyMask:
      return "Mask";
    default:
      return "Unknown type";
  }
}

}  // namespace pim
