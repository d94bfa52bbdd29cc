// What vouches for the action log the engine writes anew around a new variables block
// (Wini::rewrittenLogSeal, RewrittenLogSeal.h): the end record of its lines, whose digest counts
// the variables block (ActionLogDigest.h), and the digest the product's registration keeps
// (RegisteredLogDigest.h), registered as pending before the log is replaced, as an append does.
//
// Only a log that is vouched for now is vouched for anew: a whole log whose end record matches its
// lines, and whose digest the registration keeps (when it keeps one). A damaged log, or one the
// registration does not vouch for, is not rewritten: sealing it would vouch for what the
// installation did not write. A log without an end record (cut short, or of the format before end
// records) gets none.
#include <memory>
#include <string>

#include "actions/logs/ActionLogDigest.h"
#include "actions/logs/ActionLogReader.h"
#include "actions/logs/ActionLogWords.h"
#include "actions/wini/RegisteredLogDigest.h"
#include "actions/wini/Wini.h"
#include "plat/FileHandle.h"
#include "tutils/FileOpen.h"

namespace {

class RegisteredLogSeal : public RewrittenLogSeal {
 public:
  explicit RegisteredLogSeal(std::string product) : product_(std::move(product)) {}

  bool prepare(const std::string& logPath, std::string* bytes, std::string* why) override {
    ActionLogEnding ending;
    {
      plat::FileHandle old(TUtils::fopenUtf8(logPath.c_str(), "rb"));
      if (old) ending = readActionLogEnding(old.get());
    }
    if (ending.damaged) {
      *why = "its records do not match its end record";
      return false;
    }
    if (ending.digest.empty()) return true;
    if (!registrationVouchesFor(product_.c_str(), ending.digest)) {
      *why = "it is not the log the registration of \"" + product_ + "\" vouches for";
      return false;
    }
    // The lines before the end record (the log's last line, with its line end).
    const size_t lastStart =
        bytes->size() < 2 ? std::string::npos : bytes->rfind('\n', bytes->size() - 2);
    if (lastStart == std::string::npos || bytes->back() != '\n') {
      *why = "its end record is not its last line";
      return false;
    }
    ActionLogDigest digest;
    for (size_t at = 0; at <= lastStart;) {
      size_t end = bytes->find('\n', at);
      std::string line = bytes->substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      digest.addLine(line);
      at = end + 1;
    }
    old_ = ending.digest;
    new_ = digest.hex();
    bytes->resize(lastStart + 1);
    bytes->append(actionLogWord(kWordLogEnd)).append("\t").append(new_).append("\r\n");
    if (new_ == old_) return true;
    if (!registerPendingLogDigest(product_.c_str(), new_)) {
      *why = "the registration of \"" + product_ + "\" cannot take the log's next digest";
      return false;
    }
    pending_ = true;
    return true;
  }

  void placed(std::string* why) override {
    why->clear();
    if (pending_ && !updateRegisteredLogDigest(product_.c_str(), new_)) {
      *why = "The registration of \"" + product_ + "\" could not take the log's new digest";
    }
    pending_ = false;
  }

  void withdrawn() override {
    if (pending_) updateRegisteredLogDigest(product_.c_str(), old_);
    pending_ = false;
  }

 private:
  std::string product_;
  std::string old_;
  std::string new_;
  bool pending_ = false;
};

}  // namespace

std::unique_ptr<RewrittenLogSeal> Wini::rewrittenLogSeal() {
  char product[kFullNameBuffer] = {};
  if (getFullName(product, sizeof product) != 0) product[0] = '\0';
  return std::make_unique<RegisteredLogSeal>(product);
}
