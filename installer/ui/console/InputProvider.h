// The source of the console front end's answers: every question the console asks goes through
// one. User reads the answers from standard input; Automated answers unattended with the value
// each question already has.
//
// Texts are NUL-terminated UTF-8. "Aborted" means the provider's abort flag was found set (a
// granted CTRL-C, or standard input that ended): the question then returns at once with its
// aborted result, and so does every later question.
#pragma once

#include "tutils/CharString.h"
#include "tutils/PArray.h"

class InputProvider {
 public:
  InputProvider() = default;
  InputProvider(const InputProvider&) = delete;
  InputProvider& operator=(const InputProvider&) = delete;
  virtual ~InputProvider();

  // 1 usable, 0 not usable (its message printed).
  virtual int init() = 0;
  // A text into answer (size bytes, NUL included; at most size - 1 kept). Without echo the typed
  // keys are not shown. 1 answered (an empty answer takes the current value, else the default),
  // 0 aborted.
  virtual int askString(const char* prompt, char* answer, int size, const char* current,
                        const char* defaultValue, bool echo) = 0;
  // One of two words: 0 the first, 1 the second, -1 aborted. defaultWord 0 or 1 answers an empty
  // line; caseMode 0 compares whole words ignoring ASCII case, 1 exactly; with caseMode 1,
  // prefixMode 1 accepts the first letters of a word.
  virtual int askYesNo(const char* prompt, int defaultWord, const char* first, const char* second,
                       unsigned char caseMode, unsigned char prefixMode) = 0;
  // The index of a choice, -1 aborted; defaultIndex -1 for none; enabled holds one byte per
  // choice (0: disabled).
  virtual int askChoice(const char* prompt, int defaultIndex,
                        const PArray<TUtils::CharString>& choices,
                        const unsigned char* enabled) = 0;
  // Shows a text and waits for Enter.
  virtual void pause(const char* text) = 0;
  // Shows a prompt and waits for Enter; nothing here.
  virtual void promptAndWait(const char* text);
  // Drops the answers typed before now (a page's text was shown since): keys pressed while the
  // text was being shown answer none of its questions. Nothing here; the interactive provider
  // drops what a terminal holds.
  virtual void discardTypedAhead() {}
  // The run is over; error tells whether it failed. 1.
  virtual int finish(bool error) = 0;
  // The run is over without a failure and without a change: it ended on a page for the runs that
  // install nothing (a declined licence, the user's choice), which said so. finish(false) here.
  virtual int finishUnchanged() { return finish(false); }
  // Sets the abort flag and releases a question that waits; nothing here. Safe from any thread.
  virtual void abort();
  // True once standard input ended during a question; false here.
  virtual bool inputEnded();
  // True when the answers come without a user (asking again gives the same answer); false here.
  virtual bool answersUnattended() const;
};
