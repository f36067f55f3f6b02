/*
 * Reads process information from a proc file system at a given root, which the constructor opens
 * once as a folder; each lookup then opens "PID/file" relative to that descriptor. A process can
 * exit between any two reads, so most failures come back as nullopt, false or an empty result. The
 * load-average file is opened by lastPid on first use and then kept open.
 */
#include "platform/linux/ProcFs.h"

#include "TessaryBase/FolderEntries.h"
#include "TessaryBase/RegularFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <system_error>
#include <utility>

namespace corvina {

namespace {

// Relative to the root descriptor: pid 42 with "stat" gives "42/stat", and an empty file gives
// "42", the process's own folder.
std::string entryPath(pid_t pid, std::string_view file) {
  std::string path = std::to_string(pid);
  if (!file.empty()) {
    path += '/';
    path += file;
  }
  return path;
}

// environ and cmdline together stay below the kernel's limit for exec's arguments, a few MiB.
constexpr std::size_t kMaximumFileBytes = 16 << 20;

}  // namespace

ProcFs::ProcFs(std::string root)
    : rootPath_(std::move(root)), root_(::open(rootPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

std::vector<pid_t> ProcFs::processes() const {
  std::vector<pid_t> pids;
  processes(pids);
  return pids;
}

void ProcFs::processes(std::vector<pid_t>& pids) const {
  pids.clear();
  // Read with getdents64 straight into a buffer on the stack: a listing runs at every tick, and
  // the names need no string of their own.
  const tessarybase::UniqueFd folder(::openat(root_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  alignas(dirent64) std::array<char, 32768> buffer;
  for (;;) {
    const ssize_t count = ::getdents64(folder.get(), buffer.data(), buffer.size());
    if (count < 0) pids.clear();  // as when /proc cannot be opened: no listing rather than half of one
    if (count <= 0) return;
    for (ssize_t offset = 0; offset < count;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + offset);
      // Advance first: d_reclen covers the name and its padding, so the next record starts there
      // even when this one is skipped.
      offset += entry->d_reclen;
      const std::string_view name(entry->d_name);
      pid_t pid = 0;
      const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
      // Only names that are wholly a positive decimal number count as processes; ".", "..", "self"
      // and files such as "loadavg" fail the check.
      if (error == std::errc() && end == name.data() + name.size() && pid > 0) pids.push_back(pid);
    }
  }
}

std::optional<uid_t> ProcFs::owner(pid_t pid) const {
  struct stat status {};
  // The owner of the process's folder, with flags 0 so that a link at that path is followed.
  if (::fstatat(root_.get(), entryPath(pid, {}).c_str(), &status, 0) != 0) return std::nullopt;
  return status.st_uid;
}

std::optional<ProcStat> ProcFs::stat(pid_t pid) const {
  // The kernel writes the line in one piece, so one read into a buffer larger than any line is
  // the whole file. This read runs for every process at every listing.
  const tessarybase::UniqueFd fd(::openat(root_.get(), entryPath(pid, "stat").c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::array<char, 1024> buffer{};
  ssize_t count = 0;
  do {
    count = ::read(fd.get(), buffer.data(), buffer.size());
  } while (count < 0 && errno == EINTR);
  // A read that fills the buffer may have been cut short, so it is refused rather than parsed
  // partially, as is an empty read.
  if (count <= 0 || static_cast<std::size_t>(count) == buffer.size()) return std::nullopt;
  return ProcStat::parse(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
}

bool ProcFs::linksTo(pid_t pid, std::string_view file, std::string_view target) const {
  std::array<char, 4096> buffer{};
  // Fails on an unreadable or overlong link, since a nullopt never equals a string_view.
  return readLink(pid, file, buffer) == target;
}

std::optional<pid_t> ProcFs::lastPid() const {
  // "0.20 0.18 0.12 1/80 11206": the last field. Read twice a listing, so the file stays open:
  // each read from its start is written afresh.
  if (!loadAverage_) loadAverage_ = tessarybase::UniqueFd(::openat(root_.get(), "loadavg", O_RDONLY | O_CLOEXEC));
  if (!loadAverage_) return std::nullopt;
  std::array<char, 128> buffer{};
  const ssize_t count = ::pread(loadAverage_.get(), buffer.data(), buffer.size(), 0);
  if (count <= 0 || static_cast<std::size_t>(count) == buffer.size()) return std::nullopt;
  std::string_view line(buffer.data(), static_cast<std::size_t>(count));
  while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // With no space, rfind gives npos and npos + 1 wraps to 0, so the whole line is taken as the
  // field.
  const std::string_view last = line.substr(line.rfind(' ') + 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), pid);
  if (error != std::errc() || end != last.data() + last.size() || last.empty()) return std::nullopt;
  return pid;
}

std::optional<std::string> ProcFs::read(pid_t pid, std::string_view file) const {
  return tessarybase::tryReadRegularFile(root_.get(), entryPath(pid, file).c_str(), kMaximumFileBytes);
}

// For callers that need a real path rather than a descriptor-relative one: root "/proc", pid 42
// and "cwd" give "/proc/42/cwd".
std::string ProcFs::path(pid_t pid, std::string_view file) const { return rootPath_ + '/' + entryPath(pid, file); }

std::optional<std::string> ProcFs::link(pid_t pid, std::string_view file) const {
  std::array<char, 4096> buffer{};
  const std::optional<std::string_view> target = readLink(pid, file, buffer);
  if (!target) return std::nullopt;
  return std::string(*target);
}

std::optional<std::string_view> ProcFs::readLink(pid_t pid, std::string_view file, std::span<char> buffer) const {
  const ssize_t length = ::readlinkat(root_.get(), entryPath(pid, file).c_str(), buffer.data(), buffer.size());
  // readlinkat neither terminates nor reports truncation, so a target that fills the buffer is
  // treated as unknown, as is an empty one.
  if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) return std::nullopt;
  return std::string_view(buffer.data(), static_cast<std::size_t>(length));
}

std::vector<std::string> ProcFs::entries(pid_t pid, std::string_view folder) const {
  const tessarybase::UniqueFd fd(
      ::openat(root_.get(), entryPath(pid, folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return {};
  try {
    return tessarybase::folderEntryNames(fd.get());
  } catch (const std::system_error&) {
    return {};
  }
}

std::optional<std::string> ProcFs::executable(pid_t pid) const {
  std::optional<std::string> link = this->link(pid, "exe");
  if (!link) return std::nullopt;
  std::string path = std::move(*link);
  // The program file was replaced (an update) while the process kept running it.
  constexpr std::string_view kDeleted = " (deleted)";
  // Drops the suffix the kernel appends to the link, so the path can still be compared with the
  // program's file.
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

bool ProcFs::hidesProgram(pid_t pid) const {
  std::array<char, 1> buffer{};
  // A one-byte buffer is enough: only the error matters, and EACCES means the link exists but may
  // not be read; success or any other failure answers false.
  return ::readlinkat(root_.get(), entryPath(pid, "exe").c_str(), buffer.data(), buffer.size()) < 0 && errno == EACCES;
}

std::uint64_t ProcFs::ticksSinceBoot() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const auto ticksPerSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
  // Seconds and fraction are scaled separately: 100 s and 500000000 ns at 100 ticks a second give
  // 10000 + 50 = 10050 ticks, the unit of a process's start time.
  return static_cast<std::uint64_t>(now.tv_sec) * ticksPerSecond +
         static_cast<std::uint64_t>(now.tv_nsec) * ticksPerSecond / 1'000'000'000U;
}

std::vector<std::string> ProcFs::arguments(pid_t pid) const {
  std::vector<std::string> arguments;
  const auto commandLine = read(pid, "cmdline");
  if (!commandLine) return arguments;
  std::string_view rest(*commandLine);
  // Arguments are separated by NUL bytes; a trailing NUL ends the loop without adding an empty
  // argument, while a last argument with no NUL after it is still kept.
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    arguments.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return arguments;
}

}  // namespace corvina
