/*
 * Turns renderer callbacks into JSON messages for a window. A changed status is sent at once,
 * while log lines are queued and go out with the percentage on the next timer tick. The callbacks
 * and the timer share the numbers, the status and the queue under lock_, and the atomic active_
 * lets callbacks drop out before locking. Ending a run stops the timer, flushes the queue and
 * sends a closing message.
 */
#include "pim/ProgressInfo.h"

#include "tarncefapi/scene/JsonEscape.h"
#include "pim/TarnCefApi.h"
#include "pim/TextTrim.h"

#include "plat/DebugOutput.h"
#include "rendersdk/TarnRenderer.h"
#include "rendersdk/TarnSdkApi.h"

#include <locale>
#include <sstream>

namespace TarnCef {

namespace {

void send(const std::string& text) {
  if (TarnCefApi.TarnCef_windowSendMessage)
    TarnCefApi.TarnCef_windowSendMessage(ProgressInfo::kWindow, ProgressInfo::kAction,
                                         text.c_str());
}

}  // namespace

std::string streamNumber(double value) {
  std::ostringstream out;
  // The classic locale keeps the point as decimal separator, as JSON requires. With the default
  // six digits, 100 / 3 becomes 33.3333.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

ProgressInfo::~ProgressInfo() { stop(); }

void ProgressInfo::tick() {
  std::lock_guard<std::mutex> guard(lock_);
  tickLocked();
}

// The caller must hold lock_. finish already does, and a std::mutex cannot be locked twice by one
// thread.
void ProgressInfo::tickLocked() {
  // A total of 0 would divide by zero; queued lines stay for a later tick.
  if (!active_.load() || total_ == 0) return;
  std::string text = "{\"percentage\":" + streamNumber(current_ * 100.0 / total_);
  if (!lines_.empty()) {
    std::string joined;
    // Each line is already a JSON object with its text escaped. It is escaped again because the
    // joined lines become one JSON string.
    for (const std::string& line : lines_) joined += TarnCef::jsonEscape(line);
    lines_.clear();
    text += ",\"message\":\"" + joined + "\"";
  }
  text += "}";
  send(text);
}

void ProgressInfo::onProgress(Tarn::TarnRenderer*, const char* message, int current, int total,
                              void* userData) {
  auto* self = static_cast<ProgressInfo*>(userData);
  if (!self || !self->active_.load()) return;
  std::lock_guard<std::mutex> guard(self->lock_);
  self->current_ = current;
  self->total_ = total;
  const std::string text = message ? message : "";
  // A repeated status only updates the numbers, which the next tick reports.
  if (text == self->status_) return;
  plat::outputDebugString(self->status_ + "\r\n");
  double percentage = total == 0 ? 0.0 : double(current) * 100.0 / double(total);
  // For example, 5 of 4 gives 125 and is cut to 100.
  if (percentage > 100.0) percentage = 100.0;
  send("{\"status\":\"" + TarnCef::jsonEscape(text) +
       "\",\"percentage\":" + streamNumber(percentage) + "}");
  self->status_ = text;
}

void ProgressInfo::onLogMessage(Tarn::TarnRenderer*, const char* message, int level,
                                void* userData) {
  if (!message || !*message) return;
  // Comes before the active_ test, so the debugger output gets messages even while reporting is
  // off.
  plat::outputDebugString(std::string(message) + "\r\n");
  auto* self = static_cast<ProgressInfo*>(userData);
  if (!self || !self->active_.load()) return;
  const std::string line = pim::trimLeft(pim::trimRight(message, " \r\n"), "\r\n");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (line.rfind(kDroppedLogPrefix, 0) == 0) return;
  std::lock_guard<std::mutex> guard(self->lock_);
  self->lines_.push_back("{\"level\":" + std::to_string(level) + ",\"message\":\"" +
                         TarnCef::jsonEscape(line) + "\"}\n");
}

void ProgressInfo::finish(Tarn::TarnRenderer* renderer) {
  // Stopped before lock_ is taken, since tick needs the same lock.
  stop();
  std::lock_guard<std::mutex> guard(lock_);
  // Sends the lines queued since the last tick ahead of the closing message.
  tickLocked();
  std::string text = "{\"status\":\"Finished\",\"percentage\":100.0";
  if (renderer) {
    const bool done = renderer->handle() && TarnSdkApi.Tarn_TarnRenderer_isSequenceDone &&
                      TarnSdkApi.Tarn_TarnRenderer_isSequenceDone(renderer->handle()) != 0;
    text += std::string(",\"isSequenceDone\":") + (done ? "true" : "false");
  }
  text += "}";
  send(text);
  // With the total at 0, ticks send nothing until the next progress callback.
  total_ = 0;
  current_ = 0;
}

void ProgressInfo::attach(Tarn::TarnRenderer* renderer, bool active) {
  // Set before the handlers are attached, so their first call sees the new value. Without a
  // renderer only this flag changes.
  active_.store(active);
  if (!renderer) return;
  renderer->setEventHandler(Tarn::TarnRenderer::Progress, nullptr,
                            reinterpret_cast<void (*)()>(&ProgressInfo::onProgress), this);
  renderer->setEventHandler(Tarn::TarnRenderer::DumpMessage, nullptr,
                            reinterpret_cast<void (*)()>(&ProgressInfo::onLogMessage), this);
}

}  // namespace TarnCef
