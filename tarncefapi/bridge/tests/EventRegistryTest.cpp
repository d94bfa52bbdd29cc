// Host events through the exports: registration, firing, queries and their answers.
#include "HeldUiClient.h"
#include "RecordingEventHandler.h"
#include "TarnCef.h"
#include "bridge/DRManager.h"
#include "bridge/EventRegistry.h"
#include "plat/testing/ScopedTempFolder.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace TarnCef {

void PrintTo(const testing::HandlerCall& call, std::ostream* out) {
  *out << call.label << " " << call.event << " (" << call.args.size() << " args)";
}

namespace {

using testing::CallLog;
using testing::HandlerCall;
using testing::HeldUiClient;
using testing::RecordingEventHandler;

TEST(BridgeEventRegistryTest, HandlersOfANameAreCalledInRegistrationOrder) {
  CallLog log;
  RecordingEventHandler first("first", log), second("second", log), other("other", log);
  TarnCef_registerEvent("pluginUpdated", &first);
  TarnCef_registerEvent("pluginUpdated", &second);
  TarnCef_registerEvent("pluginUpdated", &first);  // registered twice: called twice
  TarnCef_registerEvent("pluginUpdatedLater", &other);
  // A null name or a null handler is accepted without effect: "other" shows up in the log only for
  // its own event.
  TarnCef_registerEvent(nullptr, &other);
  TarnCef_registerEvent("ignored", nullptr);
  EXPECT_EQ(first.eventName(), "pluginUpdated");

  TarnCef_handlerCall1("pluginUpdated", "/Mat");
  // Names are matched whole. This event begins with "pluginUpdated", yet only the handler
  // registered under the longer name is called.
  TarnCef_handlerCall3("pluginUpdatedLater", "a", "b", "c");
  TarnCef_handlerCall2("pluginUpdated", nullptr, "b");  // a null text fires nothing
  TarnCef_handlerCall1("nobody", "x");
  EXPECT_EQ(log.calls(), (std::vector<HandlerCall>{
                             {"first", "pluginUpdated", {"/Mat"}, false},
                             {"second", "pluginUpdated", {"/Mat"}, false},
                             {"first", "pluginUpdated", {"/Mat"}, false},
                             {"other", "pluginUpdatedLater", {"a", "b", "c"}, false},
                         }));
}

TEST(BridgeEventRegistryTest, QueriesGoToTheEventOfTheirFirstArgumentAndAreAnsweredOnce) {
  // The UI is connected before the registration, so "registerEvent" is the first action in its
  // queue.
  HeldUiClient ui;
  CallLog log;
  RecordingEventHandler asker("asker", log);
  TarnCef_registerEvent("askHost", &asker);

  // The first argument picks the event and is taken off, so the handler receives just "v1" and
  // "v2". Nothing is answered at this point, since the answer waits until the handler responds.
  eventRegistry().fireEventHandlers(Message{"query", {"askHost", "v1", "v2"}}, true, false);
  // With no handler to answer, the registry itself replies at once with the bare event name, which
  // is why this answer stands in the queue ahead of the one for "askHost". A query without
  // arguments names no event and gets neither a call nor an answer.
  eventRegistry().fireEventHandlers(Message{"query", {"nobodyListens", "v"}}, true, false);
  eventRegistry().fireEventHandlers(Message{"query", {}}, true, false);
  EXPECT_EQ(log.calls(), (std::vector<HandlerCall>{{"asker", "askHost", {"v1", "v2"}, false}}));

  // The response list becomes the arguments after the event name: "a" and "b" give {"askHost",
  // "a", "b"}.
  TarnCef_stringListAddItem(asker.response, "a");
  TarnCef_stringListAddItem(asker.response, "b");
  asker.respond();
  TarnCef_stringListDelete(asker.response);
  // The pointer is cleared after the list is deleted, because the next respond call reads it. A
  // null response still sends an answer, with the event name alone, while a null handler sends
  // none.
  asker.response = nullptr;
  TarnCef_eventRespond(&asker);
  TarnCef_eventRespond(nullptr);
  EXPECT_EQ(ui.queued(), (std::vector<Message>{
                             {"registerEvent", {"askHost"}},
                             {"queryRespond", {"nobodyListens"}},
                             {"queryRespond", {"askHost", "a", "b"}},
                             {"queryRespond", {"askHost"}},
                         }));
}

TEST(BridgeEventRegistryTest, RegistrationsBeforeTheUiConnectsAreNotToldToIt) {
  CallLog log;
  RecordingEventHandler early("early", log), late("late", log);
  TarnCef_registerEvent("early", &early);
  // This query has no handler, but its automatic answer is not kept for a UI that connects later
  // either: the queue below holds only the "late" registration.
  eventRegistry().fireEventHandlers(Message{"query", {"unanswered"}}, true, false);
  HeldUiClient ui;
  TarnCef_registerEvent("late", &late);
  EXPECT_EQ(ui.queued(), (std::vector<Message>{{"registerEvent", {"late"}}}));
}

TEST(BridgeEventRegistryTest, SceneAndRenderHostChangesReachTheHandlers) {
  CallLog log;
  RecordingEventHandler deleted("deleted", log), mode("mode", log);
  TarnCef_registerEvent("pluginDeleted", &deleted);
  TarnCef_registerEvent("drModeUpdated", &mode);

  Scene* scene = getSceneManager().newScene("eventsScene", false);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->newPlugin("MtlSingleBRDF", "/Mat", "material", false), nullptr);
  // The handler is told the path, the category and the type of the deleted plugin, in that order,
  // so it need not look up a plugin that is going away.
  ASSERT_TRUE(scene->deletePlugin("/Mat", true, true, true));

  plat::testing::ScopedTempFolder folder("events");
  // The cache path is set before the mode changes, so that whatever the change stores there lands
  // in the temporary folder.
  uiCache().setPath(folder.file("kesto-cache.json"));
  // The new mode reaches the handler as text, so 2 arrives as "2".
  ASSERT_TRUE(drManager().setMode(2));
  EXPECT_EQ(TarnCef_drManagerGetMode(), 2);

  EXPECT_EQ(log.calls(),
            (std::vector<HandlerCall>{
                {"deleted", "pluginDeleted", {"/Mat", "material", "MtlSingleBRDF"}, false},
                {"mode", "drModeUpdated", {"2"}, false},
            }));
}

// A handler that raises ends the firing; the argument list is still freed and later firings work.
class RaisingHandler : public RecordingEventHandler {
 public:
  using RecordingEventHandler::RecordingEventHandler;
  int handle(TarnCefStringList& args, bool synchronous) override {
    // The call is recorded before the throw, so the log shows that a raising handler was reached.
    RecordingEventHandler::handle(args, synchronous);
    throw std::runtime_error("handler failed");
  }
};

TEST(BridgeEventRegistryTest, AHandlerThatRaisesStopsOnlyItsOwnFiring) {
  CallLog log;
  RaisingHandler raising("raising", log);
  RecordingEventHandler after("after", log);
  TarnCef_registerEvent("e", &raising);
  TarnCef_registerEvent("e", &after);
  // Fired directly on the registry, the exception passes through to the caller, unlike in the
  // export below.
  EXPECT_THROW(eventRegistry().fireEventList("e", {"1"}, false), std::runtime_error);
  TarnCef_handlerCall1("e", "2");  // the export keeps the exception inside
  // "after" is missing from both firings because it was registered behind the handler that raises.
  // The second entry shows that "raising" stays registered after it has thrown.
  EXPECT_EQ(log.calls(), (std::vector<HandlerCall>{{"raising", "e", {"1"}, false},
                                                   {"raising", "e", {"2"}, false}}));
}

}  // namespace
}  // namespace TarnCef
