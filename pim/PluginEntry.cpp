/*
 * Holds the one object through which the RPC client is reached, made during static initialisation
 * rather than on first use.
 */
#include "pim/PluginEntry.h"

#include "pim/RPCClient.h"

namespace ArchVisionPluginSample {

// Made when the module file is loaded.
PluginEntry* PluginEntry::mPInstance = new PluginEntry;

PluginEntry* PluginEntry::Instance() { return mPInstance; }

void PluginEntry::Init() {}

void PluginEntry::Destroy() {
  delete mPInstance;
  mPInstance = nullptr;
}

RPCClient* PluginEntry::Client() { return mClient; }

PluginEntry::PluginEntry() : mClient(new RPCClient) {}

PluginEntry::PluginEntry(const PluginEntry&) {}

// Dereferences mPInstance, so it must not be called once Destroy has set that to null.
PluginEntry& PluginEntry::operator=(const PluginEntry&) { return *mPInstance; }

PluginEntry::~PluginEntry() = default;

}  // namespace ArchVisionPluginSample
