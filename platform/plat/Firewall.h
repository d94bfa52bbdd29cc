// The firewall of the emulated machine: the authorized applications and the globally open ports of
// its current profile, with the result numbers (HRESULT values) of the Windows firewall interfaces.
//
// The rules live in one store file in the machine root, "firewall.rules", one rule a line:
// "APP" TAB enabled (0/1) TAB program path TAB name, or "PORT" TAB port TAB protocol TAB enabled
// TAB name. Every change is made under a lock on the machine root and written through a new file
// that replaces the old one, so installers in several processes see each other's rules; the store
// file is removed when its last rule goes. A switch file "firewall.unreachable" in the machine root
// makes the firewall service unreachable: firewallConnect then fails as when the service is
// stopped, and a test can reach that path.
//
// An application is named by its program's Windows path, compared ignoring ASCII case; a port by
// its number and protocol (6 TCP, 17 UDP, 256 any), compared exactly. Adding a rule that is there
// already enables it again, takes the new name and reports that it was present. Removing a rule
// that is not there succeeds. Paths and names holding a TAB, CR or LF are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

constexpr int32_t FW_S_OK = 0;
constexpr int32_t FW_E_FAIL = int32_t(0x80004005);                 // the store cannot be used
constexpr int32_t FW_E_NOT_FOUND = int32_t(0x80070002);            // no such rule
constexpr int32_t FW_E_INVALIDARG = int32_t(0x80070057);           // a refused path or name
constexpr int32_t FW_E_SERVICE_UNREACHABLE = int32_t(0x800706BA);  // the service is off

// A change the store could not keep fails with the system's error as a result number
// (HRESULT_FROM_WIN32: 0x8007 and the Windows error number, 0x80070070 for a full disk); these
// turn one into the other. windowsErrorOfResult gives 0 for a result of no Windows error.
constexpr int32_t firewallResultOfError(unsigned error) {
  return int32_t(0x80070000u | (error & 0xFFFFu));
}
constexpr unsigned windowsErrorOfResult(int32_t result) {
  return (uint32_t(result) & 0xFFFF0000u) == 0x80070000u ? uint32_t(result) & 0xFFFFu : 0u;
}

// Protocol numbers of port rules.
constexpr int kFirewallProtocolTcp = 6;
constexpr int kFirewallProtocolUdp = 17;
constexpr int kFirewallProtocolAny = 256;

struct FirewallApplication {
  std::string path;
  std::string name;
  bool enabled = true;
};

struct FirewallPort {
  int port = 0;
  int protocol = 0;
  std::string name;
  bool enabled = true;
};

// Host paths of the store file and of the switch file of the current machine root.
std::string firewallStorePath();
std::string firewallSwitchPath();

// Reaches the firewall's current profile: FW_S_OK, or FW_E_SERVICE_UNREACHABLE while the switch
// file exists.
int32_t firewallConnect();

// The authorized application of that program: FW_S_OK with *out filled (may be null),
// FW_E_NOT_FOUND, or FW_E_FAIL when the store cannot be read.
int32_t firewallFindApplication(std::string_view path, FirewallApplication* out);
// Authorizes a program under a name (enabled); *alreadyPresent (may be null) tells whether it was
// listed before.
int32_t firewallAddApplication(std::string_view path, std::string_view name, bool* alreadyPresent);
int32_t firewallRemoveApplication(std::string_view path);

// The open port of that number and protocol, as firewallFindApplication.
int32_t firewallFindPort(int port, int protocol, FirewallPort* out);
int32_t firewallAddPort(int port, int protocol, std::string_view name, bool* alreadyPresent);
int32_t firewallRemovePort(int port, int protocol);

}  // namespace plat
