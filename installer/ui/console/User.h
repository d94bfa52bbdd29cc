// The input provider of interactive console runs: answers typed on standard input.
//
// Every prompt is flushed before the read. Reads wait on standard input and on the console's
// wake-up together (plat/ConsoleInput.h): a CTRL-C posted meanwhile is taken up on this thread
// (handleCancelRequest), and when the front end grants it (abort) the question returns at once.
// A line longer than a question takes is read whole and cut, so its rest never answers the next
// question. Standard input that ends counts as an abort of the question (and of every later one).
#pragma once

#include <atomic>
#include <string>

#include "ui/console/InputProvider.h"

class User : public InputProvider {
 public:
  // skipFinish: finish does nothing (the uninstall road).
  explicit User(bool skipFinish);

  int init() override;
  int askString(const char* prompt, char* answer, int size, const char* current,
                const char* defaultValue, bool echo) override;
  int askYesNo(const char* prompt, int defaultWord, const char* first, const char* second,
               unsigned char caseMode, unsigned char prefixMode) override;
  int askChoice(const char* prompt, int defaultIndex, const PArray<TUtils::CharString>& choices,
                const unsigned char* enabled) override;
  void pause(const char* text) override;
  void promptAndWait(const char* text) override;
  void discardTypedAhead() override;
  int finish(bool error) override;
  void abort() override;
  bool inputEnded() override { return inputEnded_; }

  bool aborted() const { return abortFlag_.load() != 0; }
  bool skipsFinish() const { return skipFinish_; }

 private:
  // One line of at most maxBytes bytes; false when the question is aborted.
  bool readLine(std::string& line, size_t maxBytes);
  // Keys until an end key (the caller has turned echo off); at most maxBytes bytes kept. False
  // when aborted.
  bool readHidden(std::string& text, size_t maxBytes);
  // Input ended: the question and every later one are aborted.
  void endOfInput();

  bool skipFinish_;
  int finished_ = 0;
  std::atomic<int> abortFlag_{0};
  bool inputEnded_ = false;
  // A hidden answer ended with a CR: a LF right after it is the second half of a CR LF line end.
  bool lineFeedAfterCr_ = false;
};
