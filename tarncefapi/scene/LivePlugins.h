// Every plugin record of the process, by address, from its construction to its destruction.
//
// The C interface hands plugins to a host as bare pointers, and a host may keep one after the
// plugin left its scene and was destroyed, or pass a pointer that never was a plugin. An export
// that takes a plugin looks it up here first and holds it by a counted reference taken in the same
// step, so it never reads a destroyed record: a pointer that names no live record is refused. An
// address is reused only by a later record, which is then a live plugin in its own right.
#pragma once

#include "scene/Plugin.h"

namespace TarnCef {

class PluginContainer;

// Called by the record's constructor and destructor only. enlistPlugin throws std::bad_alloc.
void enlistPlugin(const Plugin* plugin);
void retirePlugin(const Plugin* plugin) noexcept;

// A counted reference to the record when it is alive (constructed, not yet being destroyed);
// none for any other pointer.
PluginRef acquireLivePlugin(const void* plugin) noexcept;

// The same, and a counted reference to the container that owns the record (none for a record
// without an owner), taken in the same step: the owner then stays whole while the caller enters its
// lock (PluginOwnerLock), also when another thread deletes the scene meanwhile. None of both for a
// record whose owner is being destroyed: it is leaving its scene, which is gone.
PluginRef acquireLivePlugin(const void* plugin, CountedRef<PluginContainer>& owner) noexcept;

// Returns once no thread is between reading a record's owner and taking its reference above. A
// container calls it as it is destroyed, after its records left it and before its memory goes.
void awaitOwnerReaders() noexcept;

}  // namespace TarnCef
