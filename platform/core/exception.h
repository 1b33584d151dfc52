#pragma once
// The system's failures are exceptions that carry a message (8-bit text).
// Every named exception class of the system derives from Exception.
#include <exception>
#include <string>

namespace kuv {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // Puts text in front of the message; a handler that adds where a failure
  // happened rethrows the same object, so its class is kept.
  void PrefixMessage(const std::string& text) { message_.insert(0, text); }

 private:
  std::string message_;
};

// An operation that the object's class leaves abstract was called: a
// programming error, never a data error.
class EAbstractError : public Exception {
 public:
  EAbstractError() : Exception("Abstract Error") {}
};

// An object was taken as a class it is not.
class EInvalidCast : public Exception {
 public:
  EInvalidCast() : Exception("Invalid class typecast") {}
};

// The operating system's error raised as an exception: message "<what>: <strerror>".
[[noreturn]] void RaiseLastOSError(const std::string& what);

}  // namespace kuv
