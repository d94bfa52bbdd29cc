// The bytes of a host file for a test (a fixture of the repository, or a file the test made).
#pragma once

#include <string>

namespace plat {
namespace testing {

// The whole file as it is on disk; "" when it cannot be read.
std::string readHostFile(const std::string& hostPath);

}  // namespace testing
}  // namespace plat
