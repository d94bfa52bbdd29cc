/*
 * Builds the notice around the product's name or its fallback wording, used once for an
 * uninstallation and twice for an installation, whose text adds how to remove it.
 */
#include "engine/RunningStepNotice.h"

std::string runningStepNotice(bool uninstalling, const std::string& product) {
  const std::string name = product.empty() ? std::string("the product") : product;
  if (uninstalling) {
    return "The uninstallation of " + name +
           " is running and cannot be stopped now: it will run to its end.";
  }
  return "The installation of " + name +
         " is running and cannot be stopped now: it will run to its end. To remove " + name +
         " afterwards, uninstall it from the list of installed programs.";
}
