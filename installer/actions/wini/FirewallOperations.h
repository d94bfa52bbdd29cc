// The firewall work of one engine operation: reaching the firewall's current profile and adding,
// looking up and removing authorized applications and globally open ports in it.
//
// Every failure is thrown: NonFatalError where the firewall service cannot be reached (callers
// treat the firewall as not available), GenericError for everything else. One object lives for the
// duration of one engine operation and is released before the operation returns; nothing is cached.
#pragma once

#include <cstdint>

// Protocol bits of a port rule.
enum FirewallProtocolBit { kFirewallTcp = 1, kFirewallUdp = 2 };

// The firewall's protocol number of the bits: 256 (any) for both, 6 for TCP, 17 for UDP; throws
// GenericError "Invalid firewall protocol or none specified!" without a bit.
int firewallProtocolOf(int bits);

class FirewallOperations {
 public:
  // Reaches the current profile (initialize); its exceptions leave the constructor.
  FirewallOperations();
  ~FirewallOperations();
  FirewallOperations(const FirewallOperations&) = delete;
  FirewallOperations& operator=(const FirewallOperations&) = delete;

  // Lets the profile go; the object is not usable afterwards.
  void release();

  // Each throws GenericError "Firewall Operations is not properly initialized!" on an object that
  // is not initialised. The adding ones do nothing when the rule is there and enabled; *added (may
  // be null) tells whether they made a rule that was not there before.
  void addApplication(const char* imagePath, const char* name, bool* added);
  bool appIsEnabled(const char* imagePath);
  void removeApplication(const char* imagePath);
  void addPort(int port, int bits, const char* name, bool* added);
  bool portIsEnabled(int port, int bits);
  void removePort(int port, int bits);
  // The result number of the last firewall call that failed (0: none failed).
  int32_t lastFailure() const { return lastFailure_; }

 private:
  void initialize();
  void requireInitialised() const;

  // Keeps a failed call's result number: result.
  int32_t failed(int32_t result) {
    lastFailure_ = result;
    return result;
  }

  bool initialised_ = false;
  int32_t lastFailure_ = 0;
};
