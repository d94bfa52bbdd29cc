#include "plat/DebugOutput.h"

#include "plat/CountedLock.h"
#include "plat/Env.h"
#include "plat/FileHandle.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

namespace {

using Hook = std::function<void(std::string_view)>;

std::mutex& sinkLock() {
  static std::mutex m;
  return m;
}
// A fork takes the lock, so that a forked child never finds it held by a thread it lacks.
[[maybe_unused]] const bool kSinkLockHeldAcrossForks =
    (holdAcrossForks(sinkLock(), ForkRank::kInner), true);

std::shared_ptr<Hook>& hookSlot() {
  static std::shared_ptr<Hook> hook;
  return hook;
}

}  // namespace

void setDebugOutputCapture(std::function<void(std::string_view)> hook) {
  std::lock_guard<std::mutex> g(sinkLock());
  hookSlot() = hook ? std::make_shared<Hook>(std::move(hook)) : nullptr;
}

void outputDebugString(std::string_view text) {
  std::shared_ptr<Hook> hook;
  {
    std::lock_guard<std::mutex> g(sinkLock());
    hook = hookSlot();
  }
  if (hook) {
    (*hook)(text);
    return;
  }
  auto target = getEnv("PLAT_DEBUG_OUTPUT");
  if (!target || target->empty()) return;
  std::lock_guard<std::mutex> g(sinkLock());  // keeps texts of different threads apart
  if (*target == "stderr") {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    return;
  }
  if (FileHandle f{std::fopen(target->c_str(), "ae")}) {
    std::fwrite(text.data(), 1, text.size(), f.get());
  }
}

}  // namespace plat
