// The registry root named by a text, as the install script names roots.
#pragma once

#include "plat/Registry.h"

// The root key for "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_USERS"
// (ASCII case ignored); null (no root) for any other text or a null text.
plat::HKEY registryRootByName(const char* name);
