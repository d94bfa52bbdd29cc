// Process privileges of the scan of running programs. The emulated machine has no privileges to
// adjust: a process may look at every process it can read, so both calls succeed without effect.
#pragma once

// Opaque stand-in for an access token.
using PrivilegeToken = void*;

// True: the privilege counts as enabled / disabled.
bool enablePrivilege(PrivilegeToken token, const char* name);
bool disablePrivilege(PrivilegeToken token, const char* name);
