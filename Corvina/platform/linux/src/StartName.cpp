/*
 * Works out the names a program was started under by following a chain of symbolic links from the
 * start path to the program's canonical file. StartName::of records each link's file name on the
 * way. If the chain ends at the program, those names stand, and a start path that is the program
 * itself is marked direct. Otherwise named falls back to the start path's own file name, and runs
 * compares two results by their shared names.
 */
#include "platform/linux/StartName.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace corvina {

namespace {

// As the kernel allows when it resolves a path.
constexpr int kMaximumLinks = 40;

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool isLink(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string linkTarget(const std::string& link) {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  // A failed read, an empty target, or a target that fills the whole buffer (possibly truncated)
  // counts as unresolved.
  if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) return {};
  const std::filesystem::path target(std::string(buffer.data(), static_cast<std::size_t>(length)));
  if (target.is_absolute()) return target.string();
  // A relative target is resolved against the link's directory, so /usr/bin/foo pointing to
  // ../lib/foo/foo gives /usr/bin/../lib/foo/foo.
  return (std::filesystem::path(link).parent_path() / target).string();
}

bool isFile(const std::string& path, const std::string& program) {
  std::error_code error;
  // canonical resolves links and dots; on error it returns an empty path, and the error check
  // rejects that case.
  return std::filesystem::canonical(path, error).string() == program && !error;
}

}  // namespace

StartName StartName::of(const std::string& path, const std::string& program) {
  StartName start;
  std::string current = path;
  for (int step = 0; step < kMaximumLinks && isLink(current); ++step) {
    start.names.push_back(fileName(current));
    current = linkTarget(current);
    if (current.empty()) break;
  }
  if (!current.empty() && isFile(current, program)) {
    // direct is set only when the start path was no link at all and is the program itself.
    start.direct = start.names.empty();
    if (start.direct) start.names.push_back(fileName(current));
    return start;
  }
  return named(path, program);
}

StartName StartName::named(const std::string& name, const std::string& program) {
  // Here direct means the start name's file name equals the program's.
  return StartName{{fileName(name)}, fileName(name) == fileName(program)};
}

bool StartName::runs(const StartName& entry) const {
  // A direct start matches any entry.
  if (direct) return true;
  return std::any_of(names.begin(), names.end(), [&entry](const std::string& name) {
    return std::find(entry.names.begin(), entry.names.end(), name) != entry.names.end();
  });
}

}  // namespace corvina
