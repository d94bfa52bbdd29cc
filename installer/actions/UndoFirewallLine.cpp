// Undoing one FIREWALL record of the action log (Wini::undoFirewallLine).
#include <cstring>
#include <string>

#include "actions/logs/ActionLogFields.h"
#include "actions/wini/Wini.h"
#include "engine/InstallerUI.h"

namespace {

// Firewall results.
constexpr int kFirewallServiceOff = 1;
constexpr int kFirewallFailed = 2;

}  // namespace

bool Wini::undoFirewallLine(const char* record, InstallerUI* ui) {
  // The record is taken whole: a program path cut short would name another program.
  const std::string copy = record ? record : "";
  int result = kFirewallFailed;
  std::string text;
  if (std::strncmp(copy.c_str(), "APP", 3) == 0) {
    const char* path = skipField(copy.c_str());
    result = removeFirewallApp(path);
    text = std::string(result == 0 ? "Removed" : "FAILED to remove") +
           " application from firewall: " + path;
  } else if (std::strncmp(copy.c_str(), "PORT", 4) == 0) {
    const char* rest = skipField(copy.c_str());
    result = undoFirewallAction(rest);
    text =
        std::string(result == 0 ? "Removed" : "FAILED to remove") + " port from firewall: " + rest;
  } else {
    return false;
  }
  if (result == kFirewallServiceOff) {
    text = "Firewall: Service is NOT switched on and no exceptions can be removed!";
  }
  if (ui && !text.empty()) ui->addLogLine(text.c_str(), false);
  return result != kFirewallFailed;
}
