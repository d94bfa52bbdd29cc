// Writes of properties that the tests make the stand-in refuse (TarnSdkTest_refuseProperty).
#pragma once

#include <string>

namespace tarnsdk {

// True when writes of the property on plugins of the class are refused. Any thread.
bool isRefusedProperty(const std::string& className, const std::string& property);

}  // namespace tarnsdk
