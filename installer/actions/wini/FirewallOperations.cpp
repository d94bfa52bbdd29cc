/*
 * Wraps the platform layer's firewall calls and turns their result numbers into exceptions. The
 * constructor connects first, and the public operations check the initialised flag before they do
 * anything else. Adding looks the rule up through the matching enabled check and calls the
 * platform only when that check says no. A failing result from a lookup, add or removal is kept
 * for lastFailure() before the throw, so a caller that catches the exception can still read the
 * number.
 */
#include "actions/wini/FirewallOperations.h"

#include <string>

#include "engine/GenericError.h"
#include "engine/NonFatalError.h"
#include "engine/SystemErrorText.h"
#include "plat/Firewall.h"

namespace {

// The system's words for a result that carries a Windows error (a full disk, say), after ": "; ""
// for any other result.
std::string systemReasonOf(int32_t result) {
  // A zero here means the result carries no Windows error, so the messages below can append this
  // text unconditionally.
  const unsigned error = plat::windowsErrorOfResult(result);
  return error != 0 ? ": " + systemErrorText(error) : std::string();
}

}  // namespace

int firewallProtocolOf(int bits) {
  // Both bits must be tested first, or 3 would match the TCP test and lose UDP. Bits above the
  // lowest two are ignored: 5 gives TCP, while 4 throws.
  if ((bits & 3) == 3) return plat::kFirewallProtocolAny;
  if (bits & kFirewallTcp) return plat::kFirewallProtocolTcp;
  if (bits & kFirewallUdp) return plat::kFirewallProtocolUdp;
  throw GenericError("Invalid firewall protocol or none specified!");
}

FirewallOperations::FirewallOperations() {
  // If this throws, the object never came into being and its destructor does not run.
  initialize();
  initialised_ = true;
}

FirewallOperations::~FirewallOperations() { release(); }

void FirewallOperations::initialize() {
  const int32_t result = plat::firewallConnect();
  if (result != plat::FW_S_OK) {
    throw NonFatalError(
        "CoCreateInstance failed (Firewall service stopped/unaccessible)! Error(%d)",
        static_cast<int>(result));
  }
}

// Only clears the flag, so the destructor may safely repeat an explicit release.
void FirewallOperations::release() { initialised_ = false; }

void FirewallOperations::requireInitialised() const {
  if (!initialised_) throw GenericError("Firewall Operations is not properly initialized!");
}

bool FirewallOperations::appIsEnabled(const char* imagePath) {
  requireInitialised();
  if (!imagePath)
    throw GenericError("Invalid input arguments - FirewallOperations::appIsEnabled()");
  plat::FirewallApplication app;
  const int32_t result = plat::firewallFindApplication(imagePath, &app);
  // A missing rule is an answer, not a failure: it leaves lastFailure_ as it was.
  if (result == plat::FW_E_NOT_FOUND) return false;
  if (result != plat::FW_S_OK) {
    failed(result);
    throw GenericError("Getting Authorized Applications failed! Error(%d)%s",
                       static_cast<int>(result), systemReasonOf(result).c_str());
  }
  // A rule that exists but is disabled gives false, just like a missing one.
  return app.enabled;
}

void FirewallOperations::addApplication(const char* imagePath, const char* name, bool* added) {
  requireInitialised();
  // Cleared before the argument check, so the caller reads false after a throw or an early return
  // too.
  if (added) *added = false;
  if (!imagePath || !name) {
    throw GenericError("Invalid input arguments - FirewallOperations::addApplication()");
  }
  if (appIsEnabled(imagePath)) return;
  bool present = false;
  const int32_t result = plat::firewallAddApplication(imagePath, name, &present);
  // Kept ahead of both throws below, which differ only in their message.
  if (result != plat::FW_S_OK) failed(result);
  if (result == plat::FW_E_INVALIDARG) {
    throw GenericError("Putting process image file name failed! Error(%d)",
                       static_cast<int>(result));
  }
  if (result != plat::FW_S_OK) {
    throw GenericError("Adding the application %s failed!%s", name, systemReasonOf(result).c_str());
  }
  // A disabled rule passes the check above and reaches the add call; with present set by it,
  // *added stays false.
  if (added) *added = !present;
}

void FirewallOperations::removeApplication(const char* imagePath) {
  requireInitialised();
  if (!imagePath) {
    throw GenericError("Invalid input arguments - FirewallOperations::removeApplication()");
  }
  const int32_t result = plat::firewallRemoveApplication(imagePath);
  if (result != plat::FW_S_OK) {
    failed(result);
    throw GenericError("Removing application %s%s", imagePath, systemReasonOf(result).c_str());
  }
}

bool FirewallOperations::portIsEnabled(int port, int bits) {
  requireInitialised();
  // Invalid bits throw here, before the firewall is asked.
  const int protocol = firewallProtocolOf(bits);
  plat::FirewallPort rule;
  const int32_t result = plat::firewallFindPort(port, protocol, &rule);
  if (result == plat::FW_E_NOT_FOUND) return false;
  if (result != plat::FW_S_OK) {
    failed(result);
    throw GenericError("Getting Globally opened ports failed! Error(%d)%s",
                       static_cast<int>(result), systemReasonOf(result).c_str());
  }
  return rule.enabled;
}

void FirewallOperations::addPort(int port, int bits, const char* name, bool* added) {
  requireInitialised();
  if (added) *added = false;
  if (!name) throw GenericError("Invalid input arguments - FirewallOperations::addPort()");
  // Both bits are looked up as one rule of protocol 256, not as a TCP and a UDP rule.
  if (portIsEnabled(port, bits)) return;
  bool present = false;
  const int32_t result = plat::firewallAddPort(port, firewallProtocolOf(bits), name, &present);
  if (result != plat::FW_S_OK) failed(result);
  if (result == plat::FW_E_INVALIDARG) {
    throw GenericError("Putting port failed for port %d! Error(%d)", port,
                       static_cast<int>(result));
  }
  if (result != plat::FW_S_OK) {
    throw GenericError("Adding the port %d failed! Error(%d)%s", port, static_cast<int>(result),
                       systemReasonOf(result).c_str());
  }
  if (added) *added = !present;
}

void FirewallOperations::removePort(int port, int bits) {
  requireInitialised();
  const int32_t result = plat::firewallRemovePort(port, firewallProtocolOf(bits));
  // Unlike the lookups, a not-found result gets no exemption here and would throw.
  if (result != plat::FW_S_OK) {
    failed(result);
    throw GenericError("Removing port %ld! Error (%d)%s", static_cast<long>(port),
                       static_cast<int>(result), systemReasonOf(result).c_str());
  }
}
