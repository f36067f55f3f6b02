#pragma once

#include <exception>

namespace lockcore {

// The error of the app password subsystem. Carries no detail: never a password, salt or digest.
class PasswordError : public std::exception {
public:
  enum Code { invalidFormat, incorrect, notConfigured, unavailable, retryLater };

  explicit PasswordError(Code code) noexcept : code_(code) {}

  Code code() const noexcept { return code_; }
  const char* what() const noexcept override;

  friend bool operator==(const PasswordError& a, const PasswordError& b) noexcept {
    return a.code_ == b.code_;
  }

private:
  Code code_;
};

}  // namespace lockcore
