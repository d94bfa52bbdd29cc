// A port rule of the firewall action, as given to Installer::addFirewallPort.
#pragma once

#include "engine/FixedText.h"

struct FirewallPortRecord {
  enum Protocol : unsigned { kTcp = 1, kUdp = 2 };

  int port = 0;
  ConditionText name;      // at most 511 bytes
  unsigned protocols = 0;  // Protocol bits
  unsigned added = 0;      // out: the Protocol bits whose rules the firewall did not have before

  // Port 0, empty name, no protocol bit, nothing added.
  void clear();
};
