/*
 * Shares one condition object among holders through a heap counter: taking a share raises it,
 * release() lowers it, and the holder that brings it to 0 deletes object and counter.
 */
#include "engine/DlgCondition.h"

#include "engine/InstallerUI.h"

DlgCondition::~DlgCondition() = default;

void DlgCondition::showMessage(InstallerUI* ui, const char* text) {
  if (ui && text) ui->addLogLine(text, true);
}

DlgConditionRef::DlgConditionRef(DlgCondition* object, bool noCount)
    : object_(object), count_(noCount ? nullptr : new int(1)) {}

DlgConditionRef::DlgConditionRef(const DlgConditionRef& other)
    : object_(other.object_), count_(other.count_) {
  if (count_) ++*count_;
}

DlgConditionRef& DlgConditionRef::operator=(const DlgConditionRef& other) {
  assign(other);
  return *this;
}

DlgConditionRef::~DlgConditionRef() { release(); }

void DlgConditionRef::release() {
  if (count_) {
    if (--*count_ <= 0) {
      delete object_;
      delete count_;
    }
  }
  object_ = nullptr;
  count_ = nullptr;
}

// The object must not be the one held already: release() may delete it before it is taken.
void DlgConditionRef::reset(DlgCondition* object) {
  release();
  object_ = object;
  count_ = new int(1);
}

void DlgConditionRef::assign(const DlgConditionRef& other) {
  // Two null counters prove nothing about the objects, so only a shared non-null counter ends
  // here.
  if (this == &other || (count_ && count_ == other.count_)) return;
  // Take the other's share before releasing our own, in case ours keeps the other alive.
  DlgCondition* object = other.object_;
  int* count = other.count_;
  if (count) ++*count;
  release();
  object_ = object;
  count_ = count;
}
