// Unique plugin names by the "#<n>" rule of copies, merges and the exported unique-name call.
#pragma once

#include <string>

namespace TarnCef {

class PluginContainer;

// The name without its trailing decimal digits and, when one stands right before them, one "#";
// the digits are read into the number (left alone when there are none or they do not read as an
// int). A name ending in "#" without digits loses the "#". A name of digits only gives the empty
// text and leaves the number alone.
std::string splitTrailingNumber(const std::string& name, int& number);

// The sanitised wanted name when no plugin of the container has it; otherwise its base (see
// splitTrailingNumber) followed by "#" and the first free counter after its number: "/mat" taken
// gives "/mat#1", "/mat#1" gives "/mat#2", "/mat5" gives "/mat#6". False, out untouched, for a name
// that does not sanitise to a valid plugin name. Each candidate is checked under the lock on its
// own: a caller that needs the name to stay free holds the container's lock.
bool getUniqueName(PluginContainer& container, const std::string& wantedName, std::string& outName);

}  // namespace TarnCef
