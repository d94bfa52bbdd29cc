/*
 * Runs a scenario over two ZeroMQ sockets on one thread. Each turn of run() checks the parent,
 * advances the steps as far as they can go, then polls both sockets for a short while. The request
 * socket allows one request at a time, so awaiting holds the steps back until the reply is in.
 * Actions of the other side are counted, applied to the windows and answered in every turn, and
 * the counts are what Expect steps wait for.
 */
#include "KestoSession.h"

#include "KestoBase64.h"

#include <zmq.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <signal.h>
#include <unistd.h>

namespace kesto {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 20;
// How long the last answer may take to leave when the program ends.
constexpr int kLingerMs = 1000;

std::string encode(const std::string& name, const std::vector<std::string>& args) {
  picojson::object object;
  object["msgName"] = picojson::value(name);
  object["msgArgs"] = textArray(args);
  return picojson::value(object).serialize();
}

bool decode(const std::string& text, std::string& name, std::vector<std::string>& args) {
  picojson::value root;
  if (!picojson::parse(root, text).empty() || !root.is<picojson::object>()) return false;
  const auto& object = root.get<picojson::object>();
  auto n = object.find("msgName");
  auto a = object.find("msgArgs");
  if (n == object.end() || a == object.end()) return false;
  name = n->second.to_str();
  args.clear();
  if (a->second.is<picojson::array>()) {
    for (const auto& item : a->second.get<picojson::array>()) args.push_back(item.to_str());
  }
  return true;
}

// Joins the frames of one message, so a text sent in pieces is decoded as a whole.
std::string receiveAll(zmq::socket_t& socket) {
  std::string text;
  zmq::message_t frame;
  do {
    frame.rebuild();
    if (!socket.recv(frame, zmq::recv_flags::none)) break;
    text.append(static_cast<const char*>(frame.data()), frame.size());
  } while (frame.more());
  return text;
}

void sendInFrames(zmq::socket_t& socket, const std::string& text, int frames) {
  if (frames < 1) frames = 1;
  // Rounded up so that the frames hold the whole text: 10 bytes in 4 frames go as 3, 3, 3 and 1.
  // With 2 bytes in 4 frames the last two are empty, and the min calls keep their start inside the
  // text.
  size_t piece = (text.size() + frames - 1) / frames;
  for (int i = 0; i < frames; ++i) {
    size_t at = std::min(text.size(), i * piece);
    size_t size = std::min(piece, text.size() - at);
    auto flags = i + 1 < frames ? zmq::send_flags::sndmore : zmq::send_flags::none;
    socket.send(zmq::buffer(text.data() + at, size), flags);
  }
}

bool processEnded(int pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The process name stands in parentheses and may itself contain spaces or ")", so the last ")"
  // is sought; the state letter follows one space later. Z is a process that has ended but was not
  // yet reaped, which kill with signal 0 still finds.
  size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z';
}

}  // namespace

bool KestoSession::parentGone() const {
  // When the parent ends, the system gives this process a new one, so a changed getppid tells of
  // it. startParent_ must be set first, which run() does at its start.
  if (::getppid() != startParent_) return true;
  return settings_.parentPid > 0 && processEnded(settings_.parentPid);
}

std::string KestoSession::savePreview(const std::string& base64) {
  std::string bytes;
  if (!decodeBase64(base64, bytes)) return "bad-base64";
  char name[32];
  // The counter is raised only for pictures that decode, so the first good one is
  // preview-0001.png.
  std::snprintf(name, sizeof name, "preview-%04d.png", ++previews_);
  std::ofstream out(settings_.outputFolder + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return std::string("png:") + name;
}

std::string KestoSession::handleAction(const std::string& name, std::vector<std::string>& args) {
  ++actionsReceived_[name];
  if (name == "registerEvent" && !args.empty()) registered_.push_back(args[0]);
  if ((name == "updatePreviewImage" || name == "updateTexturePreviewImage") && args.size() == 1) {
    // The picture's text is replaced in the caller's args, so the transcript shows the file name
    // or "bad-base64" and not the long text.
    args[0] = savePreview(args[0]);
  }
  windows_.apply(name, args);
  // The action has been counted and applied by now. A rep socket must answer before it can receive
  // again, so after StopReplying at most one more action gets in.
  if (!replying_) return "";
  if (name == "shutdown" && scenario_.confirmShutdown) return "shutdownOK";
  return ":resp";
}

void KestoSession::finish(const std::string& reason) {
  transcript_.write({{"dir", picojson::value("windows")}, {"windows", windows_.state()}});
  transcript_.write({{"dir", picojson::value("registered")}, {"events", textArray(registered_)}});
  transcript_.write({{"dir", picojson::value("exit")}, {"reason", picojson::value(reason)}});
}

int KestoSession::run() {
  startParent_ = static_cast<int>(::getppid());
  zmq::context_t context(1);
  zmq::socket_t actions(context, zmq::socket_type::rep);
  actions.set(zmq::sockopt::linger, kLingerMs);
  actions.bind("tcp://127.0.0.1:*");
  std::string endpoint = actions.get(zmq::sockopt::last_endpoint);
  std::string ownPort = endpoint.substr(endpoint.rfind(':') + 1);
  zmq::socket_t requests(context, zmq::socket_type::req);
  requests.set(zmq::sockopt::linger, 0);
  requests.connect("tcp://127.0.0.1:" + settings_.scenePort);

  bool announcePending = scenario_.announce;
  auto announceAt = Clock::now() + std::chrono::milliseconds(scenario_.announceDelayMs);
  bool awaiting = false;
  size_t stepIndex = 0;
  std::map<std::string, int> expectTargets;
  bool expectStarted = false;
  Clock::time_point expectDeadline;

  for (;;) {
    if (parentGone()) {
      finish("parentGone");
      return 0;
    }
    while (!awaiting) {
      auto now = Clock::now();
      if (announcePending) {
        // Leaves only the inner loop, so actions are still polled for and answered during the
        // delay.
        if (now < announceAt) break;
        announcePending = false;
        std::string text = encode("tarncefLaunched", {ownPort});
        requests.send(zmq::buffer(text), zmq::send_flags::none);
        // The real port changes from run to run, so the transcript gets a fixed text for it.
        transcript_.message("sent", "tarncefLaunched", {"<port>"});
        awaiting = true;
        break;
      }
      if (stepIndex >= scenario_.steps.size()) break;
      const ScenarioStep& step = scenario_.steps[stepIndex];
      if (step.kind == ScenarioStep::Kind::Send) {
        std::vector<std::string> args = step.args;
        // Asking for a window not yet named makes it, so this step can also assign a handle.
        if (!step.window.empty()) args = {handleBytesText(windows_.window(step.window).handle)};
        sendInFrames(requests, encode(step.name, args), step.frames);
        transcript_.message("sent", step.name, args);
        awaiting = true;
      } else if (step.kind == ScenarioStep::Kind::Raw) {
        requests.send(zmq::buffer(step.raw), zmq::send_flags::none);
        transcript_.write({{"dir", picojson::value("sent")}, {"raw", picojson::value(step.raw)}});
        awaiting = true;
      } else if (step.kind == ScenarioStep::Kind::Expect) {
        if (!expectStarted) {
          expectStarted = true;
          // The target is a running total for the name: a second Expect of the same action waits
          // for the second one received. An action that arrived before its step began therefore
          // counts at once.
          ++expectTargets[step.name];
          expectDeadline = now + std::chrono::milliseconds(step.timeoutMs);
        }
        if (actionsReceived_[step.name] < expectTargets[step.name]) {
          if (now < expectDeadline) break;
          transcript_.write(
              {{"dir", picojson::value("expectTimedOut")}, {"name", picojson::value(step.name)}});
        }
        expectStarted = false;
      } else if (step.kind == ScenarioStep::Kind::StopReplying) {
        replying_ = false;
      } else if (step.kind == ScenarioStep::Kind::Exit) {
        // _exit runs no destructors and flushes no streams, so buffered output is written first;
        // the sockets are not closed in order.
        std::fflush(nullptr);
        ::_exit(step.exitCode);
      }
      ++stepIndex;
    }

    zmq::pollitem_t items[] = {{actions.handle(), 0, ZMQ_POLLIN, 0},
                               {requests.handle(), 0, awaiting ? short(ZMQ_POLLIN) : short(0), 0}};
    zmq::poll(items, 2, std::chrono::milliseconds(kPollMs));
    if (items[0].revents & ZMQ_POLLIN) {
      std::string text = receiveAll(actions);
      std::string name;
      std::vector<std::string> args;
      picojson::object line;
      // An unreadable message leaves name and args empty but is still handled and answered, as the
      // rep socket needs an answer before the next message.
      if (!decode(text, name, args)) line["unreadable"] = picojson::value(text);
      std::string answer = handleAction(name, args);
      if (!answer.empty()) {
        std::string reply = encode(answer, {});
        actions.send(zmq::buffer(reply), zmq::send_flags::none);
        line["answer"] = picojson::value(answer);
      }
      transcript_.message("action", name, args, line);
      if (answer == "shutdownOK") {
        finish("shutdown");
        return 0;
      }
    }
    if (awaiting && (items[1].revents & ZMQ_POLLIN)) {
      std::string text = receiveAll(requests);
      std::string name;
      std::vector<std::string> args;
      picojson::object line;
      if (!decode(text, name, args)) line["unreadable"] = picojson::value(text);
      transcript_.message("reply", name, args, line);
      awaiting = false;
    }
  }
}

}  // namespace kesto
