/*
 * Keeps the app password's verifier in one JSON file and checks passwords against it, with a
 * throttle on wrong guesses. Each public method takes the mutex and reads the file afresh through
 * read(), which gives none for a missing file and turns a failed read, parse or validation into
 * PasswordError::unavailable naming the path and cause. check() counts misses in failures_ and,
 * once kFailuresBeforeWait is reached, refuses every try until retryAt_. The counters live only in
 * memory.
 */
#include "LockCore/AppPasswordStore.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/OwnFolder.h"
#include "LockCore/PasswordError.h"

#include <string>
#include <system_error>

namespace lockcore {
namespace {

// A record is a few hundred bytes; anything this large is not one and is not read into memory.
constexpr std::size_t kMaximumFileBytes = 1 << 20;

[[noreturn]] void throwUnavailable(const std::filesystem::path& file, const char* problem, const char* detail) {
  throw PasswordError::unavailableBecause(file.native() + ": " + problem + ": " + detail);
}

}  // namespace

AppPasswordStore::AppPasswordStore(std::filesystem::path url, const Clock& clock, RandomSource& random)
    : url_(std::move(url)), clock_(clock), random_(random) {}

std::optional<PasswordKind> AppPasswordStore::kind() {
  const std::lock_guard lock(mutex_);
  const std::optional<PasswordRecord> record = read();
  if (!record) return std::nullopt;
  return record->kind;
}

void AppPasswordStore::verify(std::string_view password) {
  const std::lock_guard lock(mutex_);
  const std::optional<PasswordRecord> record = read();
  if (!record) throw PasswordError(PasswordError::notConfigured);
  check(password, *record);
}

void AppPasswordStore::set(CurrentPassword current, NewPassword replacement, PasswordKind kind) {
  const std::lock_guard lock(mutex_);
  // The new password's format is checked before the file is read, so an unacceptable replacement
  // fails without touching the throttle.
  if (!accepts(kind, replacement.value())) throw PasswordError(PasswordError::invalidFormat);
  // A file that cannot be read throws here, so it is never overwritten.
  const std::optional<PasswordRecord> existing = read();
  // With no record yet, the current password is not checked at all; a successful set then clears
  // the throttle.
  if (existing) check(current.value(), *existing);
  write(PasswordRecord::make(replacement.value(), kind, random_));
  failures_ = 0;
  retryAt_ = Clock::TimePoint::min();
}

std::optional<PasswordRecord> AppPasswordStore::read() const {
  std::optional<std::string> bytes;
  try {
    bytes = readFileInOwnFolder(url_, kMaximumFileBytes);
  } catch (const std::system_error& error) {
    throwUnavailable(url_, "cannot be read", error.what());
  }
  if (!bytes) return std::nullopt;
  PasswordRecord record;
  try {
    record = passwordRecordFromJson(parseJson(*bytes));
  } catch (const DecodingError& error) {
    throwUnavailable(url_, "holds no password record", error.what());
  }
  try {
    record.validate();
  } catch (const PasswordError& error) {
    throwUnavailable(url_, "holds a record that cannot be used", error.what());
  }
  return record;
}

void AppPasswordStore::check(std::string_view password, const PasswordRecord& record) {
  // During the wait even the right password is refused, and the refusal neither counts as a miss
  // nor extends the wait.
  if (clock_.now() < retryAt_) throw PasswordError(PasswordError::retryLater);
  // An unusable record throws here and leaves the counters as they are.
  if (record.matches(password)) {
    failures_ = 0;
    retryAt_ = Clock::TimePoint::min();
    return;
  }
  ++failures_;
  // failures_ is not reset when the wait ends, so after the threshold each further miss starts a
  // fresh wait.
  if (failures_ >= kFailuresBeforeWait) retryAt_ = clock_.now() + kRetryWait;
  throw PasswordError(PasswordError::incorrect);
}

void AppPasswordStore::write(const PasswordRecord& record) const {
  try {
    createPrivateDirectories(url_.parent_path());
    writeFileAtomically(url_, encodeJson(toJson(record)));
  } catch (const std::system_error& error) {
    throwUnavailable(url_, "cannot be written", error.what());
  }
}

}  // namespace lockcore
