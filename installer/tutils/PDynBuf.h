// The XML parser's growable byte buffer. It is never NUL-terminated: users pass data with length.
#pragma once

class PDynBuf {
 public:
  PDynBuf() = default;
  PDynBuf(const PDynBuf&) = delete;
  PDynBuf& operator=(const PDynBuf&) = delete;
  virtual ~PDynBuf();

  // Appends n bytes. When they do not fit, the storage grows to capacity + n + 2048 bytes first.
  // Returns the new length.
  int append(const char* bytes, int n);
  // Length 0; the storage stays for the next use.
  void clear() { length = 0; }

  char* data = nullptr;
  int capacity = 0;
  int length = 0;
};
