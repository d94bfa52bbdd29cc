/*
 * Guards the C library's environment with one fork-safe lock and numbers its changes. A cache can
 * compare environmentGeneration with the number it kept and call getEnv again only when they
 * differ.
 */
#include "plat/Env.h"

#include "plat/ForkSafeMutex.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

extern char** environ;

namespace plat {
namespace {
// getenv/setenv are not safe against each other; every access of ours goes through this lock.
ForkSafeMutex& envLock() {
  static ForkSafeMutex m;
  return m;
}
std::atomic<uint64_t> gGeneration{0};
}  // namespace

uint64_t environmentGeneration() { return gGeneration.load(std::memory_order_acquire); }

std::optional<std::string> getEnv(std::string_view name) {
  std::string key(name);
  std::lock_guard<ForkSafeMutex> g(envLock());
  const char* v = std::getenv(key.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

bool setEnv(std::string_view name, std::string_view value) {
  if (name.empty() || name.find('=') != std::string_view::npos) return false;
  std::string key(name), val(value);
  std::lock_guard<ForkSafeMutex> g(envLock());
  const bool done =
      val.empty() ? ::unsetenv(key.c_str()) == 0 : ::setenv(key.c_str(), val.c_str(), 1) == 0;
  // Raised after the change, so whoever sees the new number also gets the new value from getEnv. A
  // failed call raises it too, which costs a cache only a needless refresh.
  gGeneration.fetch_add(1, std::memory_order_acq_rel);
  return done;
}

std::vector<std::string> environmentBlock() {
  std::lock_guard<ForkSafeMutex> g(envLock());
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace plat
