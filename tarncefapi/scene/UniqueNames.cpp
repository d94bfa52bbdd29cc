/*
 * Finds a free plugin name by sanitising the wanted one, then counting upwards from its trailing
 * number until the container has no plugin of that name. The lookups only read the container;
 * nothing is reserved.
 */
#include "scene/UniqueNames.h"

#include "scene/PluginContainer.h"
#include "scene/PluginNames.h"
#include "scene/ValueText.h"

namespace TarnCef {

std::string splitTrailingNumber(const std::string& name, int& number) {
  size_t digitsStart = name.size();
  while (digitsStart > 0 && name[digitsStart - 1] >= '0' && name[digitsStart - 1] <= '9')
    --digitsStart;
  if (digitsStart == 0 && !name.empty()) return std::string();
  // Digits too large for an int are still cut off but leave the number alone, so a taken
  // "/mat99999999999" is followed by "/mat#1".
  if (digitsStart < name.size()) textToInt(name.substr(digitsStart), number);
  size_t baseEnd = digitsStart;
  if (baseEnd > 0 && name[baseEnd - 1] == '#') --baseEnd;
  return name.substr(0, baseEnd);
}

bool getUniqueName(PluginContainer& container, const std::string& wantedName,
                   std::string& outName) {
  const auto sanitized = sanitizePluginName(wantedName);
  if (!sanitized || !isAcceptablePluginName(*sanitized)) return false;
  if (!container.hasPlugin(*sanitized)) {
    outName = *sanitized;
    return true;
  }
  int number = 0;
  // The number must start at 0, as a name without digits leaves it unset and counting then begins
  // at 1.
  const std::string base = splitTrailingNumber(*sanitized, number);
  // Counted wide so that a name ending in the largest int still finds a successor.
  for (long long counter = static_cast<long long>(number) + 1;; ++counter) {
    std::string candidate = base + "#" + std::to_string(counter);
    if (!container.hasPlugin(candidate)) {
      outName = std::move(candidate);
      return true;
    }
  }
}

}  // namespace TarnCef
