/*
 * Gives each password error a fixed message chosen by its code, unless unavailableBecause attached
 * a reason, which then replaces it.
 */
#include "LockCore/PasswordError.h"

namespace lockcore {

PasswordError PasswordError::unavailableBecause(std::string reason) {
  PasswordError error(unavailable);
  error.reason_ = std::make_shared<const std::string>(std::move(reason));
  return error;
}

const char* PasswordError::what() const noexcept {
  if (reason_) return reason_->c_str();
  switch (code_) {
  case invalidFormat: return "the password does not fit its kind";
  case incorrect: return "the password is not correct";
  case notConfigured: return "no app password is set";
  case unavailable: return "the stored app password cannot be used";
  case retryLater: return "too many wrong attempts; try again later";
  }
  // Reached only for a code value outside the listed cases.
  return "app password error";
}

}  // namespace lockcore
