/*
 * Builds a trigger record by passing each argument to the member of the same name, without
 * checking moments or type.
 */
#include "engine/TriggerSpec.h"

TriggerSpec::TriggerSpec(unsigned evaluateOn, int type, const char* variable, const char* value,
                         const char* condition, unsigned updateList)
    : evaluateOn(evaluateOn),
      type(type),
      variable(variable),
      value(value),
      condition(condition),
      updateList(updateList) {}
