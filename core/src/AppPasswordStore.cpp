#include "LockCore/AppPasswordStore.h"

#include "LockCore/AtomicFile.h"
#include "LockCore/PasswordError.h"
#include "LockCore/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace lockcore {
namespace {

// A record is a few hundred bytes; anything this large is not one and is not read into memory.
constexpr std::size_t kMaximumFileBytes = 1 << 20;

[[noreturn]] void throwUnavailable() { throw PasswordError(PasswordError::unavailable); }

// The file's bytes, or none when it does not exist. Any other failure is unavailable.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO put in the file's place cannot stall the store.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    if (errno == ENOENT) return std::nullopt;
    throwUnavailable();
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > kMaximumFileBytes) {
    throwUnavailable();
  }

  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      throwUnavailable();
    }
    if (count == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(count));
    // The file may have grown since fstat.
    if (bytes.size() > kMaximumFileBytes) throwUnavailable();
  }
}

}  // namespace

AppPasswordStore::AppPasswordStore(std::filesystem::path url, const Clock& clock,
                                   RandomSource& random)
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

void AppPasswordStore::set(std::string_view current, std::string_view newPassword,
                           PasswordKind kind) {
  const std::lock_guard lock(mutex_);
  if (!accepts(kind, newPassword)) throw PasswordError(PasswordError::invalidFormat);
  // A file that cannot be read throws here, so it is never overwritten.
  const std::optional<PasswordRecord> existing = read();
  if (existing) check(current, *existing);
  write(PasswordRecord::make(newPassword, kind, random_));
  failures_ = 0;
  retryAt_ = Clock::TimePoint::min();
}

std::optional<PasswordRecord> AppPasswordStore::read() const {
  const std::optional<std::string> bytes = readFileIfPresent(url_);
  if (!bytes) return std::nullopt;
  PasswordRecord record;
  try {
    record = passwordRecordFromJson(parseJson(*bytes));
  } catch (const DecodingError&) {
    throwUnavailable();
  }
  record.validate();
  return record;
}

void AppPasswordStore::check(std::string_view password, const PasswordRecord& record) {
  if (clock_.now() < retryAt_) throw PasswordError(PasswordError::retryLater);
  // An unusable record throws here and leaves the counters as they are.
  if (record.matches(password)) {
    failures_ = 0;
    retryAt_ = Clock::TimePoint::min();
    return;
  }
  ++failures_;
  if (failures_ >= kFailuresBeforeWait) retryAt_ = clock_.now() + kRetryWait;
  throw PasswordError(PasswordError::incorrect);
}

void AppPasswordStore::write(const PasswordRecord& record) const {
  try {
    createPrivateDirectories(url_.parent_path());
    writeFileAtomically(url_, encodeJson(toJson(record)));
  } catch (const std::system_error&) {
    throwUnavailable();
  }
}

}  // namespace lockcore
