#pragma once

#include "fixtures/TemporaryFolder.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

namespace tessary::test {

// Sets the process umask for the lifetime of the object.
class ScopedUmask {
public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
  mode_t previous_;
};

// Caps the size of files this process writes (RLIMIT_FSIZE): the kernel then refuses a write
// in the middle, as a full disk would. SIGXFSZ is ignored meanwhile, so the write fails instead.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

// Permission bits of the entry itself (a symbolic link is not followed).
mode_t permissionsOf(const std::filesystem::path& path);

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0600);

// What a folder holds, recursively: each entry's type and permission bits, and a file's bytes.
// Equal snapshots mean nothing inside was created, removed, rewritten or re-permissioned.
struct EntryState {
  mode_t mode = 0;
  std::string bytes;
  friend bool operator==(const EntryState&, const EntryState&) = default;
};
using FolderSnapshot = std::map<std::string, EntryState>;
FolderSnapshot snapshot(const std::filesystem::path& folder);

}  // namespace tessary::test
