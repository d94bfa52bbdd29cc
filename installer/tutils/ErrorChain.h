// Error chains: the result value of operations that can fail for several stacked reasons. A chain
// is a holder of a reference-counted, singly linked list of records, newest first, each with a tag
// naming the failing operation, a message and a code. The empty chain means "no error". Counts are
// plain integers: a chain and the chains sharing its records belong to one thread at a time.
#pragma once

#include <cstdarg>
#include <string>

#include "tutils/CharString.h"
#include "tutils/ErrorCodes.h"
#include "tutils/FormatAttr.h"

namespace TUtils {

// Longest message of a record, in bytes; longer messages are cut.
const int kErrorMessageMax = 511;

struct ErrorRecord {
  const char* tag = nullptr;  // borrowed (a literal); null for none
  std::string message;        // at most kErrorMessageMax bytes
  int code = 0;
  ErrorRecord* next = nullptr;  // one reference to the next older record
  int refCount = 1;

  // Drops one reference; the last one frees the record and releases its older records in turn.
  static void release(ErrorRecord* record);
};

class ErrorChain {
 public:
  ErrorChain() = default;
  // Shares the other's records.
  ErrorChain(const ErrorChain& other);
  ErrorChain(ErrorChain&& other) noexcept;
  ErrorChain& operator=(const ErrorChain& other);
  ErrorChain& operator=(ErrorChain&& other) noexcept;
  ~ErrorChain() { release(); }

  // A chain of one entry; the message is formatted (a null format gives an empty message).
  static ErrorChain make(const char* tag, int code, const char* format, ...)
      TUTILS_PRINTF_FORMAT(3, 4);
  static ErrorChain makeText(const char* tag, int code, const char* format, ...)
      TUTILS_PRINTF_FORMAT(3, 4);
  // The empty chain for code 0; otherwise one entry without tag, the code and its name as message.
  static ErrorChain fromCode(int code);
  // A new chain whose newest entry is made from the arguments and whose older entries are `older`,
  // which is left empty.
  static ErrorChain wrap(ErrorChain& older, const char* tag, int code, const char* format, ...)
      TUTILS_PRINTF_FORMAT(4, 5);

  // Another holder of the same records.
  ErrorChain share() const { return *this; }
  // Puts a new entry in front of the chain.
  void push(const char* tag, int code, const char* format, ...) TUTILS_PRINTF_FORMAT(4, 5);
  void pushArgs(const char* tag, int code, const char* format, va_list args);
  // Puts an entry with no tag, the code and an empty message in front of the chain.
  void addCode(int code);
  // Drops the chain's reference; the chain becomes empty.
  void release();

  bool isEmpty() const { return newest_ == nullptr; }
  const ErrorRecord* newest() const { return newest_; }
  // Code of the i-th entry, 0 the newest; 0 when there is no such entry.
  int codeAt(int i) const;
  // The name of the newest entry's code; "no error" for the empty chain.
  const char* newestCodeName() const;
  // The text form: "No error" for the empty chain, else the entries newest first, joined by " | ",
  // each as "[tag] message" (without the bracket part when it has no tag). toBuffer cuts it to
  // size - 1 bytes and a NUL and returns the buffer; print is the same.
  char* toBuffer(char* buffer, int size) const;
  char* print(char* buffer, int size) const { return toBuffer(buffer, size); }
  CharString toString() const;

 private:
  void pushRecord(ErrorRecord* record);
  std::string text() const;

  ErrorRecord* newest_ = nullptr;
};

}  // namespace TUtils
