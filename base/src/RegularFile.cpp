/*
 * Reads whole regular files without letting them grow past a limit. openRegularFile opens and
 * checks the type, readWhole adds the size limit and the read, and both report failure as a
 * Refusal, not an exception. The public functions differ only in how they treat a refusal:
 * throwing, giving nothing for a name that is truly absent, or giving nothing for any failure.
 */
#include "TessaryBase/RegularFile.h"

#include "TessaryBase/ReadToEnd.h"
#include "TessaryBase/SystemError.h"
#include "TessaryBase/UniqueFd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <variant>

namespace tessarybase {
namespace {

// Why a file was not read: an error number and what was being done.
struct Refusal {
  int error = 0;
  const char* what = "";
};

constexpr Refusal kTooLarge{EFBIG, "larger than any such file"};

struct OpenedFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

std::variant<OpenedFile, Refusal> openRegularFile(int folder, const char* name, FinalLink finalLink) {
  // With O_NOFOLLOW the open fails when the final name component is a symbolic link.
  const int links = finalLink == FinalLink::refuse ? O_NOFOLLOW : 0;
  // O_NONBLOCK keeps the open from waiting on a FIFO or device; such files are refused by the type
  // checks below.
  UniqueFd fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | links));
  if (!fd) return Refusal{errno, "cannot open the file"};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Refusal{errno, "cannot examine the file"};
  if (S_ISDIR(status.st_mode)) return Refusal{EISDIR, "a folder in the file's place"};
  if (!S_ISREG(status.st_mode)) return Refusal{EINVAL, "not a regular file"};
  return OpenedFile{std::move(fd), static_cast<std::uint64_t>(status.st_size)};
}

std::variant<std::string, Refusal> readWhole(int folder, const char* name, std::size_t maximumBytes,
                                             FinalLink finalLink) {
  auto opened = openRegularFile(folder, name, finalLink);
  if (const Refusal* refusal = std::get_if<Refusal>(&opened)) return *refusal;
  const OpenedFile& file = std::get<OpenedFile>(opened);
  // A file already too large by its recorded size is refused without reading; the limit given to
  // readToEnd still catches a file that grows or that reports a size of 0.
  if (file.size > maximumBytes) return kTooLarge;
  std::string content;
  try {
    if (readToEnd(file.fd.get(), maximumBytes, content, {}) == ReadEnd::overLimit) return kTooLarge;
  } catch (const std::system_error& error) {
    return Refusal{error.code().value(), "cannot read the file"};
  }
  return content;
}

// Only a name that is not there at all means "no file". A link whose target has gone is
// something the user put there, and whoever takes it for an absent file would replace it.
bool nameIsAbsent(int folder, const char* name) {
  struct stat entry {};
  return ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

}  // namespace

std::optional<std::string> readRegularFileIfPresent(int folder, const char* name, std::size_t maximumBytes,
                                                    FinalLink finalLink) {
  auto content = readWhole(folder, name, maximumBytes, finalLink);
  if (std::string* bytes = std::get_if<std::string>(&content)) return std::move(*bytes);
  const Refusal refusal = std::get<Refusal>(content);
  if (refusal.error != ENOENT) throwErrno(refusal.error, refusal.what);
  // When following links, ENOENT can also mean a link whose target is gone; only a name that does
  // not exist at all counts as absent.
  if (nameIsAbsent(folder, name)) return std::nullopt;
  throwErrno(ENOENT, "a link that leads nowhere");
}

std::optional<std::string> tryReadRegularFile(int folder, const char* name, std::size_t maximumBytes) {
  auto content = readWhole(folder, name, maximumBytes, FinalLink::follow);
  if (std::string* bytes = std::get_if<std::string>(&content)) return std::move(*bytes);
  return std::nullopt;
}

std::optional<std::string> readRegularFileStart(const std::filesystem::path& file, std::size_t bytes) {
  auto opened = openRegularFile(AT_FDCWD, file.c_str(), FinalLink::follow);
  const OpenedFile* regular = std::get_if<OpenedFile>(&opened);
  if (regular == nullptr) return std::nullopt;
  std::string content(bytes, '\0');
  ssize_t count = 0;
  do {
    // A single pread from offset 0, so fewer bytes than asked may come back; the string is trimmed
    // to what was read.
    count = ::pread(regular->fd.get(), content.data(), bytes, 0);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return std::nullopt;
  content.resize(static_cast<std::size_t>(count));
  return content;
}

}  // namespace tessarybase
