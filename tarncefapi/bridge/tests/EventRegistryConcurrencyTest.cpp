// Handlers registered on one thread while others fire events.
#include "RecordingEventHandler.h"
#include "TarnCef.h"
#include "bridge/EventRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace TarnCef {
namespace {

using testing::CallLog;
using testing::RecordingEventHandler;

TEST(BridgeEventRegistryConcurrencyTest, RegisteringWhileOtherThreadsFire) {
  constexpr int kHandlers = 100;
  constexpr int kFirings = 200;
  // The log outlives the handlers that write to it because it is declared first and so destroyed
  // last.
  CallLog log;
  std::vector<std::unique_ptr<RecordingEventHandler>> handlers;
  for (int i = 0; i < kHandlers; ++i) {
    handlers.push_back(std::make_unique<RecordingEventHandler>("h" + std::to_string(i), log));
  }
  std::atomic<bool> registering{true};
  std::thread registrar([&] {
    for (auto& handler : handlers) TarnCef_registerEvent("busy", handler.get());
    registering.store(false);
  });
  std::vector<std::thread> firers;
  for (int t = 0; t < 2; ++t) {
    firers.emplace_back([&] {
      // Both conditions keep a firer going: it makes at least 200 firings, and more for as long as
      // registration lasts, so no handler is added after the firers have stopped.
      for (int i = 0; i < kFirings || registering.load(); ++i) {
        TarnCef_handlerCall1("busy", "x");
      }
    });
  }
  // All three threads have ended before the registry and the call counts are read, so the checks
  // below see settled values.
  registrar.join();
  for (auto& f : firers) f.join();

  // Every handler is registered exactly once, in registration order.
  std::vector<kesto::EventHandler*> registered = eventRegistry().handlersOf("busy");
  ASSERT_EQ(registered.size(), handlers.size());
  for (size_t i = 0; i < handlers.size(); ++i) EXPECT_EQ(registered[i], handlers[i].get());
  // How many calls each handler got from the firers depends on timing, so only the difference made
  // by one more firing is checked: 100 handlers, one call each, gives 100.
  int before = 0;
  for (auto& handler : handlers) before += handler->callCount();
  TarnCef_handlerCall1("busy", "last");
  int after = 0;
  for (auto& handler : handlers) after += handler->callCount();
  EXPECT_EQ(after - before, kHandlers);
}

// A handler that registers another handler while it is being called.
class RegisteringHandler : public RecordingEventHandler {
 public:
  RegisteringHandler(CallLog& log, kesto::EventHandler* next)
      : RecordingEventHandler("registering", log), next_(next) {}
  int handle(TarnCefStringList& args, bool synchronous) override {
    RecordingEventHandler::handle(args, synchronous);
    // The exchange empties next_ before the registration runs, so a later call of this handler
    // registers nothing more.
    if (next_) TarnCef_registerEvent("chain", std::exchange(next_, nullptr));
    return 0;
  }

 private:
  kesto::EventHandler* next_;
};

TEST(BridgeEventRegistryConcurrencyTest, AHandlerMayRegisterAnotherWhileItIsCalled) {
  CallLog log;
  RecordingEventHandler second("second", log);
  RegisteringHandler first(log, &second);
  TarnCef_registerEvent("chain", &first);
  // The first firing calls only "first", which registers "second" on the way; the handler added
  // during a firing is not part of it. The second firing calls both, hence the counts 2 and 1.
  TarnCef_handlerCall1("chain", "1");
  TarnCef_handlerCall1("chain", "2");
  EXPECT_EQ(first.callCount(), 2);
  EXPECT_EQ(second.callCount(), 1);
}

}  // namespace
}  // namespace TarnCef
