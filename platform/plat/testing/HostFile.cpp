/*
 * Reads a host file by pouring its whole stream buffer, opened in binary, into a string.
 */
#include "plat/testing/HostFile.h"

#include <fstream>
#include <sstream>

namespace plat {
namespace testing {

std::string readHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing
}  // namespace plat
