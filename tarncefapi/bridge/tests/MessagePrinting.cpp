/*
 * GoogleTest finds PrintTo through argument-dependent lookup, so it must stay in Message's own
 * namespace; texts are printed unescaped.
 */
#include "MessagePrinting.h"

namespace TarnCef {

void PrintTo(const Message& message, std::ostream* out) {
  *out << "{name \"" << message.name << "\", args [";
  for (size_t i = 0; i < message.args.size(); ++i) {
    *out << (i ? ", \"" : "\"") << message.args[i] << "\"";
  }
  *out << "]}";
}

}  // namespace TarnCef
