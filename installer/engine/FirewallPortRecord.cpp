/*
 * Puts a record back to its initial values for reuse.
 */
#include "engine/FirewallPortRecord.h"

void FirewallPortRecord::clear() {
  port = 0;
  name.clear();
  protocols = 0;
  added = 0;
}
