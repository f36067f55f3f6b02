#pragma once

#include <exception>
#include <memory>
#include <string>

namespace lockcore {

// The error of the app password subsystem. Never carries a password, salt or digest; an
// unavailable store may say why, for the log.
class PasswordError : public std::exception {
public:
  enum Code { invalidFormat, incorrect, notConfigured, unavailable, retryLater };

  explicit PasswordError(Code code) noexcept : code_(code) {}

  // unavailable, with what made it so (a file's path and the fault found in it).
  static PasswordError unavailableBecause(std::string reason);

  Code code() const noexcept { return code_; }
  const char* what() const noexcept override;

  friend bool operator==(const PasswordError& a, const PasswordError& b) noexcept { return a.code_ == b.code_; }

private:
  Code code_;
  std::shared_ptr<const std::string> reason_;  // shared, so copying the error cannot throw
};

}  // namespace lockcore
