// The run-time condition of a dialog and its holder.
//
// A DlgCondition keeps the user on a dialog until it is met (programs closed, products gone). A
// dialog holds its condition through a DlgConditionRef, which shares the object between the copies
// of the dialog and deletes it with the last holder. The counter is a plain integer: every holder
// lives on the engine's thread.
#pragma once

class InstallExchangeInfo;
class InstallerUI;

class DlgCondition {
 public:
  DlgCondition() = default;
  DlgCondition(const DlgCondition&) = delete;
  DlgCondition& operator=(const DlgCondition&) = delete;
  virtual ~DlgCondition();

  // Non-zero when the dialog may be left.
  virtual int evaluate(InstallExchangeInfo* engine, InstallerUI* ui) = 0;
  // Shows the text on the front end's log (flushed) when both are given.
  virtual void showMessage(InstallerUI* ui, const char* text);
};

class DlgConditionRef {
 public:
  // An empty holder (as every dialog record starts). It has no counter until it holds an object:
  // a dialog read from the script costs no heap block for a condition it may never get.
  DlgConditionRef() = default;
  // Holds the object, with a new counter of 1 unless noCount is set (then the holder never
  // deletes).
  DlgConditionRef(DlgCondition* object, bool noCount);
  // Copies share the object and its counter.
  DlgConditionRef(const DlgConditionRef& other);
  DlgConditionRef& operator=(const DlgConditionRef& other);
  ~DlgConditionRef();

  // Without a counter: forgets the object. Otherwise the counter goes down, and at 0 the object and
  // the counter are deleted. Afterwards the holder is empty and has no counter.
  void release();
  // Releases, then holds the object with a new counter of 1.
  void reset(DlgCondition* object);
  // Releases, then shares the other's object and counter.
  void assign(const DlgConditionRef& other);

  DlgCondition* get() const { return object_; }
  // Number of holders sharing the object; 0 without a counter.
  int shareCount() const { return count_ ? *count_ : 0; }

 private:
  DlgCondition* object_ = nullptr;
  int* count_ = nullptr;
};
