#include "plat/DebugOutput.h"

#include "plat/ForkSafeMutex.h"
#include "plat/Env.h"
#include "plat/FileHandle.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

namespace {

using Hook = std::function<void(std::string_view)>;

ForkSafeMutex& sinkLock() {
  static ForkSafeMutex m;
  return m;
}
std::shared_ptr<Hook>& hookSlot() {
  static std::shared_ptr<Hook> hook;
  return hook;
}

// Made as the program loads: the making (which registers the slot's destruction) is then never
// under way when a thread forks (a forked child would wait for it for ever).
[[maybe_unused]] const bool kHookSlotMadeAtLoad = (hookSlot(), true);

}  // namespace

void setDebugOutputCapture(std::function<void(std::string_view)> hook) {
  std::lock_guard<ForkSafeMutex> g(sinkLock());
  hookSlot() = hook ? std::make_shared<Hook>(std::move(hook)) : nullptr;
}

void outputDebugString(std::string_view text) {
  std::shared_ptr<Hook> hook;
  {
    std::lock_guard<ForkSafeMutex> g(sinkLock());
    hook = hookSlot();
  }
  if (hook) {
    (*hook)(text);
    return;
  }
  auto target = getEnv("PLAT_DEBUG_OUTPUT");
  if (!target || target->empty()) return;
  std::lock_guard<ForkSafeMutex> g(sinkLock());  // keeps texts of different threads apart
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
