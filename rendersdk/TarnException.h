// The exceptions of the renderer SDK binding. Each holds one message text. They derive from
// std::exception so that every catch of standard exceptions (the C interface's export wrapper,
// request loops) also stops them: none may leave through a C interface.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Tarn {

class TarnException : public std::exception {
 public:
  explicit TarnException(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The library could not be loaded or lacks an entry (loadSdkLibrary).
class InitErr : public TarnException {
  using TarnException::TarnException;
};

// The SDK refused to create a renderer (TarnRenderer::create).
class InstantiationErr : public TarnException {
  using TarnException::TarnException;
};

// The SDK could not describe a render element.
class InvalidRenderElementErr : public TarnException {
  using TarnException::TarnException;
};

}  // namespace Tarn
