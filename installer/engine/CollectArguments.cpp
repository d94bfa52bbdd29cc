/*
 * Appends the arguments in order, a null entry becoming an empty text.
 */
#include "engine/CollectArguments.h"

void collectArguments(PArray<TUtils::CharString>& list, char** arguments, int count) {
  if (!arguments) return;
  for (int i = 0; i < count; ++i) list.append(TUtils::CharString(arguments[i] ? arguments[i] : ""));
}
