// Where the registry lives and how processes share it.
//
// Files in the registry folder "$PLAT_ROOT/registry":
//   HKCR.reg, HKCU.reg, HKLM.reg, HKU.reg  one root each, in the .reg format (UTF-8, CR LF)
//   registry.lock                           taken with flock by every change; holds a stamp per
//                                           root that every change renews
//   access-denied.txt                       optional, see RegistryAccess.h
// A change is written to a new file that is renamed over the root's file, so a reader (which takes
// no lock) always finds a whole file. Each process keeps the roots it has read and reads a root
// again when its stamp or its file has changed; the stamp and the file are looked at before the
// file is read, so what is kept is never older than what they say. A missing root file stands for
// the root of a fresh machine (RegistrySeed.cpp), which the first use of a machine root writes.
#pragma once

#include "plat/RegistryPath.h"
#include "plat/RegistryTree.h"

#include <functional>
#include <string>

namespace plat {

// Host path of the registry folder of the current machine root.
std::string registryFolder();

// The roots of one machine under its lock, for the duration of one withRegistry call.
class RegistryTransaction {
 public:
  virtual ~RegistryTransaction() = default;
  // Host path of the machine root.
  virtual const std::string& machineRoot() const = 0;
  // The tree of a root, read again when another process has changed it. ERROR_BADDB when its
  // file cannot be read.
  virtual unsigned hive(RegistryRoot root, RegistryKey*& out) = 0;
  // Marks a root as changed: it is written when the transaction ends.
  virtual void changed(RegistryRoot root) = 0;
};

// Runs fn with the registry of a machine root (host path): for reading without a lock, for writing
// (write) under the exclusive lock, then writing the roots fn marked changed. The result is fn's,
// or the error of writing a root (the change is then dropped from memory too). When fn fails, the
// roots it marked changed are not written and are read again from their files. Serialised within
// the process.
unsigned withRegistry(const std::string& machineRoot, bool write,
                      const std::function<unsigned(RegistryTransaction&)>& fn);

// Drops what this process holds of a machine root's registry (the roots as last read, the lock
// file); a later call reads the files again. For a machine root that is going away.
void forgetMachineRegistry(const std::string& machineRoot);

// Fills the tree of a root of a fresh machine.
void seedRegistryHive(RegistryRoot root, RegistryKey& tree);

// The machine's computer name as a fresh machine records it: the host name's first label in upper
// case, at most 15 characters ("TARN-PC" when there is none).
std::string seedComputerName();

}  // namespace plat
