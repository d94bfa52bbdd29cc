// The message record's wire form, read through the real receive path: frames sent on a request
// socket, joined by pollOnce on a reply socket and decoded.
#include "MessagePrinting.h"
#include "ZmqTestSockets.h"
#include "bridge/Message.h"
#include "bridge/MessageSocket.h"
#include "bridge/PollThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace TarnCef {
namespace {

using testing::BoundReplySocket;
using testing::connectedRequestSocket;
using testing::receiveWithin;

// Milliseconds, so 20 seconds: bounds the wait for a reply, so a missing one fails the test
// instead of hanging it.
constexpr int kWaitMs = 20000;

// Sends the frames as one multi-part request and returns what pollOnce handed to the dispatcher.
Message receivedAs(const std::vector<std::string>& frames) {
  BoundReplySocket rep;
  zmq::socket_t req = connectedRequestSocket(rep.endpoint);
  for (size_t i = 0; i < frames.size(); ++i) {
    // Every frame but the last carries sndmore, which makes ZeroMQ deliver them as one request;
    // two frames go out as sndmore, then none.
    auto flags = i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none;
    req.send(zmq::buffer(frames[i]), flags);
  }
  // This name survives only if the dispatcher is never called. It keeps that failure apart from
  // undecodable text, which does reach the dispatcher, as an empty Message.
  Message got{"<not dispatched>", {}};
  plat::RecursiveLock lock;
  pollOnce(
      &rep.socket,
      [&](const Message& m) {
        got = m;
        // The request needs its answer before the reply socket can take another one, so the
        // dispatcher sends an empty response itself.
        sendMessage(rep.socket, Message{":resp", {}});
      },
      &lock, true);
  return got;
}

// Nested arrays as JSON text: nested(2) is "[[]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Nested objects around the number 1: deepObjects(2) is {"a":{"a":1}}. The table asks for 100000
// levels, which must be refused without exhausting the stack.
std::string deepObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"a":)";
  return text + "1" + std::string(depth, '}');
}

// Text that is not one whole JSON object, or that lacks msgName or msgArgs, decodes to the empty
// Message. Values of another kind are tolerated: a msgArgs that is no array gives no arguments,
// and a name or argument that is no string is turned into text.
TEST(BridgeMessageTest, DecodingTable) {
  const Message empty;
  struct Case {
    const char* name;
    std::vector<std::string> frames;
    Message expected;
  };
  // Numbers keep up to 17 significant digits, so 0.1 becomes "0.10000000000000001" while 1.5 stays
  // "1.5"; arrays and objects shrink to the words "array" and "object". The message's own object
  // counts as one nesting level: nested(99) makes 100 levels and is accepted, nested(100) makes
  // 101 and empties the whole message. Brackets inside strings do not count, even next to an
  // escaped quote.
  const std::vector<Case> cases = {
      {"one frame", {R"({"msgName":"getPlugins","msgArgs":[]})"}, {"getPlugins", {}}},
      {"the same text in two frames",
       {R"({"msgName":"getPl)", R"(ugins","msgArgs":[]})"},
       {"getPlugins", {}}},
      {"three frames, one of them empty",
       {R"({"msgName":"x",)", "", R"("msgArgs":["a"]})"},
       {"x", {"a"}}},
      {"no msgArgs", {R"({"msgName":"x"})"}, empty},
      {"no msgName", {R"({"msgArgs":["a"]})"}, empty},
      {"not JSON", {"hello"}, empty},
      {"empty text", {""}, empty},
      {"text after the object", {R"({"msgName":"x","msgArgs":[]} x)"}, empty},
      {"blanks after the object", {"{\"msgName\":\"x\",\"msgArgs\":[]}\r\n "}, {"x", {}}},
      {"root is an array", {R"([{"msgName":"x","msgArgs":[]}])"}, empty},
      {"argument kinds",
       {R"({"msgArgs":[1,true,null,"a",1.5,0.1,9007199254740992,-0.0,[1],{}],"msgName":"x"})"},
       {"x",
        {"1", "true", "null", "a", "1.5", "0.10000000000000001", "9007199254740992", "-0", "array",
         "object"}}},
      {"large and small integers",
       {R"({"msgArgs":[-9007199254740991,1e21,false],"msgName":"x"})"},
       {"x", {"-9007199254740991", "1e+21", "false"}}},
      {"msgArgs not an array", {R"({"msgName":"x","msgArgs":"a"})"}, {"x", {}}},
      {"name is a number", {R"({"msgName":12,"msgArgs":[]})"}, {"12", {}}},
      {"name is an object", {R"({"msgName":{},"msgArgs":[]})"}, {"object", {}}},
      {"json.dumps output with blanks and escapes",
       {R"({"msgName": "setParam", "msgArgs": ["\/A", "caf\u00e9", "\ud83d\ude00", "t\tq\""]})"},
       {"setParam", {"/A", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "t\tq\""}}},
      {"a lone surrogate", {R"({"msgName": "x", "msgArgs": ["\ud800"]})"}, empty},
      {"a number out of range", {R"({"msgName":"x","msgArgs":[1e400]})"}, empty},
      {"nesting at the limit",
       {R"({"msgName":"x","msgArgs":)" + nested(99) + "}"},
       {"x", {"array"}}},
      {"nesting beyond the limit", {R"({"msgName":"x","msgArgs":)" + nested(100) + "}"}, empty},
      {"deeply nested objects",
       {R"({"msgName":"x","msgArgs":[)" + deepObjects(100000) + "]}"},
       empty},
      {"brackets inside strings do not nest",
       {R"({"msgName":"[[[{{{","msgArgs":[")" + std::string(200, '[') + R"(\""]})"},
       {"[[[{{{", {std::string(200, '[') + "\""}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(receivedAs(c.frames), c.expected) << c.name;
  }
}

// The wire form is compared byte for byte: msgArgs comes before msgName, there are no blanks, and
// slashes, control bytes and DEL are escaped while UTF-8 passes unchanged. Decoding each text
// again must give back the same message, including the NUL byte.
TEST(BridgeMessageTest, EncodingTable) {
  struct Case {
    const char* name;
    Message message;
    std::string wire;
  };
  const std::vector<Case> cases = {
      {"the example action",
       {"windowShow", {"assetEditor"}},
       R"({"msgArgs":["assetEditor"],"msgName":"windowShow"})"},
      {"no arguments", {"", {}}, R"({"msgArgs":[],"msgName":""})"},
      {"slashes", {"a/b", {"/Mat/Tex"}}, R"({"msgArgs":["\/Mat\/Tex"],"msgName":"a\/b"})"},
      {"control bytes and DEL",
       {"x", {std::string("\x01\x1f\x7f", 3), "\b\t\n\f\r"}},
       R"({"msgArgs":["\u0001\u001f\u007f","\b\t\n\f\r"],"msgName":"x"})"},
      {"a NUL byte", {"x", {std::string("a\0b", 3)}}, R"({"msgArgs":["a\u0000b"],"msgName":"x"})"},
      {"quotes and backslashes", {"q", {"\"\\"}}, R"({"msgArgs":["\"\\"],"msgName":"q"})"},
      {"UTF-8 unchanged",
       {"x", {"caf\xC3\xA9"}},
       "{\"msgArgs\":[\"caf\xC3\xA9\"],\"msgName\":\"x\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeMessage(c.message), c.wire) << c.name;
    EXPECT_EQ(decodeMessage(c.wire), c.message) << c.name;
  }
  // The size counts the bytes of the JSON text alone, with no terminator: 25 up to the end of
  // "assetEditor", 24 more up to the end of "windowShow", and the closing brace.
  EXPECT_EQ(encodeMessage({"windowShow", {"assetEditor"}}).size(), 50u);
}

// The reply socket owes one reply per request: a dispatcher that raises still gets one sent, and
// the socket keeps serving.
TEST(BridgeMessageTest, EveryRequestGetsExactlyOneReply) {
  // One socket pair serves all turns, so a reply that is missing or sent twice in one turn would
  // also upset the turns after it.
  BoundReplySocket rep;
  zmq::socket_t req = connectedRequestSocket(rep.endpoint);
  plat::RecursiveLock lock;
  struct Turn {
    const char* name;
    Dispatcher dispatcher;
    Message reply;
  };
  // An exception raised before the reply becomes an ":error" message with its what() text, or
  // "unknown exception" for a type not derived from std::exception. Once the dispatcher has
  // replied, a later exception adds no second reply: the second turn sees only "done".
  const std::vector<Turn> turns = {
      {"raises before replying",
       [](const Message&) { throw std::runtime_error("command failed"); },
       {":error", {"command failed"}}},
      {"replies, then raises",
       [&](const Message&) {
         sendMessage(rep.socket, Message{":resp", {"done"}});
         throw std::runtime_error("late failure");
       },
       {":resp", {"done"}}},
      {"raises something else",
       [](const Message&) { throw 42; },
       {":error", {"unknown exception"}}},
      {"replies normally",
       [&](const Message& m) {
         sendMessage(rep.socket, Message{":resp", m.args});
       },
       {":resp", {"a"}}},
  };
  for (const auto& turn : turns) {
    sendMessage(req, Message{"cmd", {"a"}});
    pollOnce(&rep.socket, turn.dispatcher, &lock, true);
    std::string text;
    // A request socket may not send again before it has received its reply, so a missing one ends
    // the test here.
    ASSERT_TRUE(receiveWithin(req, kWaitMs, text)) << turn.name;
    EXPECT_EQ(decodeMessage(text), turn.reply) << turn.name;
  }
}

TEST(BridgeMessageTest, PollOnceWithoutARequestOrADispatcherDoesNothing) {
  BoundReplySocket rep;
  plat::RecursiveLock lock;
  int calls = 0;
  // No request is sent in this test, and each call lacks something different: here the last
  // argument is false, next the socket is null, then the dispatcher is empty.
  pollOnce(
      &rep.socket, [&](const Message&) { ++calls; }, &lock, false);
  pollOnce(
      nullptr, [&](const Message&) { ++calls; }, &lock, true);
  // The counter cannot notice this call, as the dispatcher is empty; the check is that pollOnce
  // returns, without invoking it, which would throw std::bad_function_call.
  pollOnce(&rep.socket, Dispatcher(), &lock, true);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace TarnCef
