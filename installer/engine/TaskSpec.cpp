/*
 * Fills a task entry from plain C texts; in each initializer the outer name is the member and the
 * inner one the parameter.
 */
#include "engine/TaskSpec.h"

TaskSpec::TaskSpec(const char* name, const char* currentLabel, const char* finishLabel,
                   const char* unreachedLabel, const char* showCondition,
                   const char* enableCondition, int state)
    : state(state),
      name(name),
      currentLabel(currentLabel),
      finishLabel(finishLabel),
      unreachedLabel(unreachedLabel),
      showCondition(showCondition),
      enableCondition(enableCondition) {}
