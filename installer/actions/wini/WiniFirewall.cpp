// The engine's firewall operations: each runs its own FirewallOperations and turns what it throws
// into a result: 0 done (also when the rule was there already), 1 the firewall service cannot be
// reached (a warning), 2 failed. No exception leaves them.
//
// The adding operations tell what they actually added, so that the action log names only rules of
// this installation and the uninstallation never takes away a rule another program had made.
#include <cstdlib>
#include <optional>
#include <string>

#include "actions/wini/FirewallOperations.h"
#include "actions/wini/Wini.h"
#include "engine/FirewallPortRecord.h"
#include "engine/GenericError.h"
#include "engine/NonFatalError.h"
#include "engine/SystemErrorText.h"
#include "plat/Firewall.h"

namespace {

constexpr int kDone = 0;
constexpr int kServiceOff = 1;
constexpr int kFailed = 2;

}  // namespace

// Runs `work` on a fresh FirewallOperations and maps the outcome to a code. The object is created
// inside the try, so a failing constructor is turned into a code as well, while the optional is
// declared outside it so that the handlers can still ask the object about its last failure.
int Wini::runFirewallOperation(const char* what,
                               const std::function<void(FirewallOperations&)>& work) {
  firewallFault_.clear();
  std::optional<FirewallOperations> firewall;
  try {
    firewall.emplace();
    work(*firewall);
    // Released inside the try: an error thrown here counts against the operation like one from
    // `work`.
    firewall->release();
    return kDone;
  } catch (const NonFatalError& e) {
    // firewallFault_ stays empty on this path, so the code alone tells the caller that the service
    // was off.
    logDebug("WARNING: (%s) %s", what, e.getMessage());
    return kServiceOff;
  } catch (const GenericError& e) {
    logDebug("ERROR: (%s) %s", what, e.getMessage());
    // The user reads the system's reason where the firewall gave one (a full disk), else what
    // failed.
    const unsigned error = firewall ? plat::windowsErrorOfResult(firewall->lastFailure()) : 0u;
    // `error` is 0 when the constructor itself threw, since there is no object to ask, or when the
    // last failure maps to no Windows error; the exception's own message is kept then.
    firewallFault_ = error != 0 ? systemErrorText(error) : std::string(e.getMessage());
    return kFailed;
  }
}

int Wini::addFirewallApp(const char* imagePath, const char* name, bool* added) {
  // Cleared before the arguments are checked, so that an early return never leaves an old true
  // behind.
  if (added) *added = false;
  if (!imagePath || !name) return kFailed;
  return runFirewallOperation("Firewall App", [&](FirewallOperations& firewall) {
    firewall.addApplication(imagePath, name, added);
  });
}

int Wini::firewallAppState(const char* imagePath, bool* present) {
  *present = false;
  if (!imagePath) return kFailed;
  return runFirewallOperation("Firewall App", [&](FirewallOperations& firewall) {
    *present = firewall.appIsEnabled(imagePath);
  });
}

int Wini::firewallPortState(int port, unsigned protocols, unsigned* present) {
  *present = 0;
  return runFirewallOperation("Firewall Port", [&](FirewallOperations& firewall) {
    for (const unsigned bit : {kFirewallTcp, kFirewallUdp}) {
      // Only protocols asked for are looked up. Asked for both with just TCP enabled, the result
      // holds kFirewallTcp alone; a lookup that throws leaves the bits found before it.
      if ((protocols & bit) && firewall.portIsEnabled(port, static_cast<int>(bit))) *present |= bit;
    }
  });
}

int Wini::removeFirewallApp(const char* imagePath) {
  if (!imagePath) return kFailed;
  return runFirewallOperation(
      "Firewall App", [&](FirewallOperations& firewall) { firewall.removeApplication(imagePath); });
}

// `protocols` is the request and `added` the answer: the bits of the rules this call really made,
// which may be fewer than requested.
int Wini::addFirewallPort(FirewallPortRecord* rule) {
  if (!rule) return kFailed;
  rule->added = 0;
  if (!(rule->protocols & (kFirewallTcp | kFirewallUdp))) {
    firewallFault_ = "the rule names no protocol the firewall knows (TCP, UDP)";
    return kFailed;
  }
  // With both protocols there are two rules, told apart by a suffix: "Web" becomes "Web TCP" and
  // "Web UDP". A single protocol keeps the plain name.
  const bool both = (rule->protocols & kFirewallTcp) && (rule->protocols & kFirewallUdp);
  const std::string name = rule->name.str();
  return runFirewallOperation("Firewall Port", [&](FirewallOperations& firewall) {
    bool added = false;
    if (rule->protocols & kFirewallTcp) {
      firewall.addPort(rule->port, kFirewallTcp, (both ? name + " TCP" : name).c_str(), &added);
      // Noted right after each rule instead of at the end: if adding the UDP rule throws, the
      // caller still learns that the TCP rule was made and has to be undone.
      if (added) rule->added |= kFirewallTcp;
    }
    if (rule->protocols & kFirewallUdp) {
      firewall.addPort(rule->port, kFirewallUdp, (both ? name + " UDP" : name).c_str(), &added);
      if (added) rule->added |= kFirewallUdp;
    }
  });
}

// Takes port TAB protocols TAB name: "8080", "TCP;UDP" and "Web" come out of such a record. The
// name must be there for the record to be valid, but removal goes by port and protocol only.
int Wini::undoFirewallAction(const char* fields) {
  if (!fields) return kFailed;
  const std::string text = fields;
  const size_t tab = text.find('\t');
  const std::string portText = text.substr(0, tab);
  const std::string rest = tab == std::string::npos ? "" : text.substr(tab + 1);
  const size_t nextTab = rest.find('\t');
  const std::string protocols = rest.substr(0, nextTab);
  const std::string name = nextTab == std::string::npos ? "" : rest.substr(nextTab + 1);
  if (rest.empty() || name.empty()) {
    firewallFault_ =
        GenericError("Invalid firewall port action log entry: \"%s\"", fields).getMessage();
    logDebug("ERROR: (Firewall Port) %s", firewallFault_.c_str());
    return kFailed;
  }
  // "TCP;UDP" is read as "TCP", then from = 4 gives "UDP" and the loop ends. An unknown or empty
  // word is logged and skipped, and the words after it still count.
  int bits = 0;
  size_t from = 0;
  for (;;) {
    const size_t semi = protocols.find(';', from);
    const std::string word = protocols.substr(from, semi == std::string::npos ? semi : semi - from);
    if (word == "TCP") {
      bits |= kFirewallTcp;
    } else if (word == "UDP") {
      bits |= kFirewallUdp;
    } else {
      logDebug("WARNING: Malformed action log entry for firewall port: \"%s\"", protocols.c_str());
    }
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  const int port = std::atoi(portText.c_str());
  // A line naming neither protocol removes nothing and fails.
  bool removed = false;
  const int code = runFirewallOperation("Firewall Port", [&](FirewallOperations& firewall) {
    if (bits & kFirewallTcp) {
      firewall.removePort(port, kFirewallTcp);
      removed = true;
    }
    if (bits & kFirewallUdp) {
      firewall.removePort(port, kFirewallUdp);
      removed = true;
    }
  });
  // Tested only after kDone, so that a service that is off or a failed removal keeps its own code
  // and fault text.
  if (code == kDone && !removed) {
    firewallFault_ = "the action log names no protocol of the port";
    return kFailed;
  }
  return code;
}
