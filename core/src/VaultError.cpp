/*
 * Gives each VaultError code a fixed message, which what() returns as a static string.
 */
#include "LockCore/VaultError.h"

namespace lockcore {

const char* VaultError::what() const noexcept {
  switch (code_) {
  case commandFailed: return "the disk-image tool failed";
  case invalidInput: return "an argument was rejected before running the disk-image tool";
  case invalidResponse: return "the disk-image tool answered unexpectedly";
  case notEncrypted: return "the image is not encrypted";
  case alreadyExists: return "something already exists at the image path";
  case stillAttached: return "the image is still attached";
  case sharedFolder: return "another user can change the folder holding the image";
  case wrongPassword: return "the password does not open the image";
  }
  // Returned when code_ matches none of the cases above.
  return "vault error";
}

}  // namespace lockcore
