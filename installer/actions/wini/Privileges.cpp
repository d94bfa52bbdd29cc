/*
 * Privilege requests succeed without looking at their arguments or changing any state.
 */
#include "actions/wini/Privileges.h"

bool enablePrivilege(PrivilegeToken, const char*) { return true; }
bool disablePrivilege(PrivilegeToken, const char*) { return true; }
