/*
 * Gives the enabled hosts only while the manager's mode is above 0; a failed read of the host list
 * also gives an empty string.
 */
#include "bridge/TransferHosts.h"

#include "bridge/DRManager.h"

namespace TarnCef {

std::string enabledRenderHosts() {
  DRManager& manager = drManager();
  if (manager.getMode() <= 0) return std::string();
  std::string hosts;
  if (!manager.getEnabledHosts(hosts)) return std::string();
  return hosts;
}

}  // namespace TarnCef
