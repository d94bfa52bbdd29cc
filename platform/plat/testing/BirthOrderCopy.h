// Copying a machine root for a test as a disk would hold it: its files and folders made in the
// order of their birth times, so that the copy keeps which was made first (the roll-back of a
// stopped run takes away only what was made after its journal).
#pragma once

#include <string>

namespace plat::testing {

// Replaces the host folder `to` by a copy of `from`: modes and modification times kept, links
// copied as links. False (with the reason in *error when given) when it cannot.
bool copyTreeInBirthOrder(const std::string& from, const std::string& to,
                          std::string* error = nullptr);

}  // namespace plat::testing
