/*
 * Builds failure results as linked records that several chains can share. The makers format a
 * message into a new record with a count of 1; pushing hangs it in front of the current head,
 * whose reference passes to the new record's next pointer. Copying a chain raises the head's
 * count, moving one takes the head over, and release walks down from it. The readers follow next
 * from newest to oldest and change nothing.
 */
#include "tutils/ErrorChain.h"

#include <cstdio>

#include "tutils/BoundedText.h"

namespace TUtils {

namespace {

ErrorRecord* newRecord(const char* tag, int code, const char* format, va_list args) {
  auto* r = new ErrorRecord();
  // Only the pointer is kept, so the tag's text must outlive every chain that shares the record.
  r->tag = tag;
  r->code = code;
  if (format) {
    char buffer[kErrorMessageMax + 1];
    formatTextV(buffer, sizeof buffer, format, args);
    r->message = buffer;
  }
  return r;
}

ErrorRecord* newRecordF(const char* tag, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorRecord* r = newRecord(tag, code, format, args);
  va_end(args);
  return r;
}

}  // namespace

void ErrorRecord::release(ErrorRecord* record) {
  while (record) {
    // A count of 2 drops to 1 and the walk stops, as another holder still needs the older records.
    // A count of 1 frees the record, and the loop then drops the reference its next pointer held.
    if (record->refCount-- != 1) return;
    ErrorRecord* next = record->next;
    record->next = nullptr;
    delete record;
    record = next;
  }
}

ErrorChain::ErrorChain(const ErrorChain& other) : newest_(other.newest_) {
  if (newest_) ++newest_->refCount;
}

ErrorChain::ErrorChain(ErrorChain&& other) noexcept : newest_(other.newest_) {
  other.newest_ = nullptr;
}

ErrorChain& ErrorChain::operator=(const ErrorChain& other) {
  // Equal heads cover self-assignment and two chains that already share records; the counts are
  // right as they are.
  if (newest_ == other.newest_) return *this;
  ErrorRecord* r = other.newest_;
  if (r) ++r->refCount;
  release();
  newest_ = r;
  return *this;
}

ErrorChain& ErrorChain::operator=(ErrorChain&& other) noexcept {
  if (this != &other) {
    release();
    newest_ = other.newest_;
    other.newest_ = nullptr;
  }
  return *this;
}

void ErrorChain::release() {
  ErrorRecord* r = newest_;
  newest_ = nullptr;
  ErrorRecord::release(r);
}

// Other holders of the old head don't see the new entry: after b = a and a push on b, a still
// starts at the old record, whose count of 2 stands for a and the new record.
void ErrorChain::pushRecord(ErrorRecord* record) {
  record->next = newest_;  // the chain's reference moves into the new record
  newest_ = record;
}

ErrorChain ErrorChain::make(const char* tag, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorChain c;
  c.newest_ = newRecord(tag, code, format, args);
  va_end(args);
  return c;
}

ErrorChain ErrorChain::makeText(const char* tag, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char buffer[kErrorMessageMax + 1] = "";
  if (format) formatTextV(buffer, sizeof buffer, format, args);
  va_end(args);
  ErrorChain c;
  // The formatted text is stored as it stands (a '%' in it is not formatted again).
  c.newest_ = newRecordF(tag, code, "%s", buffer);
  return c;
}

ErrorChain ErrorChain::fromCode(int code) {
  ErrorChain c;
  if (code != 0) c.newest_ = newRecordF(nullptr, code, "%s", errorCodeName(code));
  return c;
}

ErrorChain ErrorChain::wrap(ErrorChain& older, const char* tag, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ErrorRecord* r = newRecord(tag, code, format, args);
  va_end(args);
  ErrorChain c;
  c.newest_ = r;
  r->next = older.newest_;
  older.newest_ = nullptr;
  return c;
}

void ErrorChain::push(const char* tag, int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  pushArgs(tag, code, format, args);
  va_end(args);
}

// The formatting uses up args; the caller that started the list must end it.
void ErrorChain::pushArgs(const char* tag, int code, const char* format, va_list args) {
  pushRecord(newRecord(tag, code, format, args));
}

void ErrorChain::addCode(int code) { pushRecord(newRecordF(nullptr, code, nullptr)); }

// A result of 0 can also be the code of a real entry, so it does not prove that the chain has
// ended.
int ErrorChain::codeAt(int i) const {
  if (i < 0) return 0;
  const ErrorRecord* r = newest_;
  for (; r && i > 0; --i) r = r->next;
  return r ? r->code : 0;
}

const char* ErrorChain::newestCodeName() const {
  return errorCodeName(newest_ ? newest_->code : 0);
}

std::string ErrorChain::text() const {
  if (!newest_) return "No error";
  std::string out;
  for (const ErrorRecord* r = newest_; r; r = r->next) {
    if (r != newest_) out += " | ";
    if (r->tag) {
      out += '[';
      out += r->tag;
      out += "] ";
    }
    out += r->message;
  }
  return out;
}

char* ErrorChain::toBuffer(char* buffer, int size) const {
  if (buffer) copyBounded(buffer, text().c_str(), size);
  return buffer;
}

CharString ErrorChain::toString() const { return CharString(text().c_str()); }

}  // namespace TUtils
