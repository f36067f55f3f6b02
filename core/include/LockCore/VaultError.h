#pragma once

#include <cstdint>
#include <exception>

namespace lockcore {

// The error of the disk-image vault engine.
class VaultError : public std::exception {
public:
  // sharedFolder: another user can change the folder holding the image, so what is there can
  // be swapped under a deletion, or under the clean-up of a creation that failed.
  // wrongPassword: the tool said the password does not open the image (its exit status
  // kWrongPasswordStatus).
  enum Code {
    commandFailed,
    invalidInput,
    invalidResponse,
    notEncrypted,
    alreadyExists,
    stillAttached,
    sharedFolder,
    wrongPassword
  };

  // The disk-image tool's exit status for a password that does not open the image.
  static constexpr std::int32_t kWrongPasswordStatus = 2;

  explicit VaultError(Code code) noexcept : code_(code) {}

  // The disk-image tool ended with a non-zero status.
  static VaultError failedCommand(std::int32_t status) noexcept {
    VaultError error(status == kWrongPasswordStatus ? wrongPassword : commandFailed);
    error.status_ = status;
    return error;
  }

  Code code() const noexcept { return code_; }
  // Meaningful for commandFailed and wrongPassword only; 0 otherwise.
  std::int32_t status() const noexcept { return status_; }
  const char* what() const noexcept override;

  friend bool operator==(const VaultError& a, const VaultError& b) noexcept {
    return a.code_ == b.code_ && a.status_ == b.status_;
  }

private:
  Code code_;
  std::int32_t status_ = 0;
};

}  // namespace lockcore
