#pragma once

#include "LockCore/Clock.h"
#include "LockCore/CurrentPassword.h"
#include "LockCore/NewPassword.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/PasswordRecord.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace lockcore {

// Owns "app-password.json": whether an app password is set, verifying it with a retry
// throttle, and setting it. Each operation runs whole under one lock. Every failure is a
// PasswordError; a file that cannot be read is never modified. A folder another user could
// change (see OwnFolder) is neither read nor written: every operation is unavailable.
class AppPasswordStore {
public:
  static constexpr int kFailuresBeforeWait = 5;
  static constexpr std::chrono::seconds kRetryWait{30};

  explicit AppPasswordStore(std::filesystem::path url, const Clock& clock = Clock::steady(),
                            RandomSource& random = RandomSource::system());

  AppPasswordStore(const AppPasswordStore&) = delete;
  AppPasswordStore& operator=(const AppPasswordStore&) = delete;

  const std::filesystem::path& url() const noexcept { return url_; }

  // The kind of the configured password, or none when no password is set.
  std::optional<PasswordKind> kind();

  // Returns when the password is the app password; throws otherwise.
  void verify(std::string_view password);

  // Sets the app password; when one is set, current must be it.
  void set(CurrentPassword current, NewPassword replacement, PasswordKind kind);

private:
  std::optional<PasswordRecord> read() const;
  void check(std::string_view password, const PasswordRecord& record);
  void write(const PasswordRecord& record) const;

  const std::filesystem::path url_;
  const Clock& clock_;
  RandomSource& random_;
  std::mutex mutex_;
  int failures_ = 0;
  Clock::TimePoint retryAt_ = Clock::TimePoint::min();
};

}  // namespace lockcore
