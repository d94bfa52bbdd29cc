// The run-time condition of an "ExternalUninstall" dialog: it holds once none of the other
// products it started to uninstall is installed any more.
#pragma once

#include "engine/DlgCondition.h"
#include "tutils/CharString.h"
#include "tutils/PArray.h"

class ExternalInstallationCondition : public DlgCondition {
 public:
  // Bits of Entry::productFlags.
  enum : int {
    kView32 = 1,       // registered in the 32-bit registry view
    kOtherVendor = 2,  // its uninstaller runs as an ordinary program (always set here)
  };
  struct Entry {
    TUtils::CharString name;  // key name under the Windows uninstall registry key
    int productFlags = 0;

    Entry() = default;
    Entry(const char* name, int productFlags) : name(name), productFlags(productFlags) {}
  };

  ExternalInstallationCondition() : entries_(100) {}

  // 1 when no product of the list is installed (also without an engine), else 0.
  int evaluate(InstallExchangeInfo* engine, InstallerUI* ui) override;

  // Appends the product; a null name adds nothing.
  void add(const char* name, int productFlags);
  const PArray<Entry>& entries() const { return entries_; }

 private:
  PArray<Entry> entries_;
};
