// The copy step's stage of the script's Firewall element (Wini::installFirewallRules).
//
// Only the first Firewall element is read. Each child with a text (the rule's name) whose Condition
// holds: a Port child opens its port for the protocols of its Protocol attribute (";" words "TCP"
// and "UDP", exact case; both when absent, as two rules named with " TCP" and " UDP"); an
// Application child authorizes the program of its Target. A rule is recorded in the action log only
// as far as this installation added it: a rule that was there before is left to its owner. A
// firewall whose service is off is shown and reported but fails nothing; any other failure fails
// the stage (-1). A rule is recorded before it is added, for the part of it the firewall does not
// hold yet: a rule that cannot be recorded is not added, and one that then fails takes its record
// back, with the part of a port rule that was added before the rest of it failed.
#include <cstdlib>
#include <string>

#include "actions/InstallLogWriter.h"
#include "actions/logs/ActionLogWriter.h"
#include "actions/wini/FirewallOperations.h"
#include "actions/wini/Wini.h"
#include "engine/FirewallPortRecord.h"
#include "engine/ReportList.h"
#include "engine/TextCut.h"
#include "tutils/PList.h"
#include "tutils/PathClean.h"
#include "engine/InstallerUI.h"

namespace {

constexpr int kServiceOff = 1;
constexpr int kFailed = 2;
constexpr int kStatusMax = 511;
constexpr int kPathBuffer = TUtils::kPathBufferSize;
const char kServiceOffLine[] =
    "Firewall: Service is NOT switched on and no exceptions can be added!";

// The protocol text of a record for the bits that were added.
std::string protocolText(unsigned bits) {
  if (bits == (kFirewallTcp | kFirewallUdp)) return "TCP;UDP";
  return bits == kFirewallTcp ? "TCP" : "UDP";
}

}  // namespace

int Wini::installFirewallRules(InstallerUI* ui) {
  const int element = script.findNext("Firewall", -1);
  if (element < 0) return 0;
  int result = 0;
  auto show = [&](int code, const std::string& text) {
    if (!ui) return;
    const std::string line = cutText(code == kServiceOff ? kServiceOffLine : text, kStatusMax);
    ui->addLogLine(line.c_str(), false);
    if (code != 0 && reportList) reportList->addLine(line.c_str());
  };
  PList<int> children(16);
  script.getChildren(element, children);
  for (int i = 0; i < children.count(); ++i) {
    const int child = children.at(i);
    const char* name = script.elementAt(child).text;
    const char* tag = script.elementAt(child).name;
    if (!name || !tag || !evaluateCondition(script.getAttribute(child, "Condition"))) continue;
    const std::string childTag = tag;
    if (childTag == "Port" && script.getAttribute(child, "Port")) {
      FirewallPortRecord rule;
      rule.clear();
      rule.name = name;
      rule.port = std::atoi(script.getAttribute(child, "Port"));
      const char* protocol = script.getAttribute(child, "Protocol");
      std::string written = "TCP;UDP";
      if (protocol) {
        written = protocol;
        size_t from = 0;
        for (;;) {
          const size_t semi = written.find(';', from);
          const std::string word =
              written.substr(from, semi == std::string::npos ? semi : semi - from);
          if (word == "TCP") {
            rule.protocols |= kFirewallTcp;
          } else if (word == "UDP") {
            rule.protocols |= kFirewallUdp;
          } else {
            logDebug(
                "WARNING: (Firewall): Unrecognized attribute token for protocol specification");
          }
          if (semi == std::string::npos) break;
          from = semi + 1;
        }
      } else {
        rule.protocols = kFirewallTcp | kFirewallUdp;
      }
      // The part of the rule the firewall does not hold yet is recorded first: what the script
      // wrote when all of it is this installation's, else the protocols to add.
      unsigned present = 0;
      int code = firewallPortState(rule.port, rule.protocols, &present);
      const unsigned toAdd = rule.protocols & ~present;
      const int64_t mark = installRecordMark();
      bool recorded = false;
      if (code == 0 && toAdd != 0) {
        const std::string protocols = toAdd == rule.protocols ? written : protocolText(toAdd);
        recorded = writeInstallRecord(
            [&](PConsole& sink) {
              return writeFirewallPortRecord(sink, rule.port, protocols.c_str(), rule.name.c_str());
            },
            true);
        if (!recorded) code = kFailed;
      }
      if (code == 0) code = addFirewallPort(&rule);
      show(code, std::string("Firewall: ") + (code == 0 ? "Added" : "FAILED to add") + " port " +
                     std::to_string(rule.port));
      if (code == kFailed) {
        result = -1;
        logDebug("ERROR: Adding firewall port: %ld (%s)", static_cast<long>(rule.port), name);
        // The TCP rule of a pair can be in place when the UDP one fails: it goes again, and the
        // record with it.
        if (rule.added != 0) {
          const std::string added = std::string("PORT\t") + std::to_string(rule.port) + "\t" +
                                    protocolText(rule.added) + "\t" + rule.name.c_str();
          undoFirewallLine(added.c_str(), nullptr);
          logDebug("ERROR: The firewall rule added before the failure is removed (%s)",
                   added.c_str());
        }
      }
      if (code != 0 && recorded) takeBackInstallRecords(mark);
    } else if (childTag == "Application" && script.getAttribute(child, "Target")) {
      char path[kPathBuffer] = {};
      expandVariables(script.getAttribute(child, "Target"), path, sizeof path, false);
      TUtils::cleanPath(path);
      bool present = false;
      int code = firewallAppState(path, &present);
      const int64_t mark = installRecordMark();
      bool recorded = false;
      if (code == 0 && !present) {
        recorded = writeInstallRecord(
            [&](PConsole& sink) { return writeFirewallAppRecord(sink, path); }, true);
        if (!recorded) code = kFailed;
      }
      bool added = false;
      if (code == 0) code = addFirewallApp(path, name, &added);
      show(code, std::string("Firewall: ") + (code == 0 ? "Added" : "FAILED to add") +
                     " exception for application: " + cutText(path, kPathBuffer - 1));
      if (code != 0 && recorded) takeBackInstallRecords(mark);
      if (code == kFailed) {
        result = -1;
        logDebug("ERROR: Adding firewall app: %s (%s)", path, name);
      }
    }
  }
  if (ui) ui->addLogLine(nullptr, true);
  return result;
}
