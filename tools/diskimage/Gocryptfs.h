#pragma once

#include "TessaryBase/MountPoint.h"
#include "TessaryBase/SecretBuffer.h"

#include <filesystem>
#include <string_view>

// Everything the tool knows about gocryptfs: its command lines, how it takes passwords, its exit
// codes and the files of a store. Passwords go to it on standard input only, one per line.
namespace diskimage::gocryptfs {

// Exit codes, from gocryptfs(1) "EXIT CODES" and the stable command-line interface it documents.
enum class ExitCode : int {
  success = 0,
  cipherDirNotEmpty = 6,    // -init: the store folder is not an empty folder
  mountPointNotEmpty = 10,  // mount: the mount folder is not empty
  passwordIncorrect = 12,   // mount, -passwd
  passwordEmpty = 22,       // -init
  configUnreadable = 23,    // gocryptfs.conf could not be opened
  configUnwritable = 24,    // -init, -passwd: gocryptfs.conf could not be written
};

// The type of a gocryptfs mount in /proc/self/mountinfo.
inline constexpr std::string_view kFilesystemType = "fuse.gocryptfs";

// True when the folder, an open descriptor, holds a store's configuration as a regular file.
bool isStore(int folder);

// Makes a store (AES-256-GCM, the default cipher) in an existing empty folder.
void initialize(const std::filesystem::path& folder, const tessarybase::SecretBuffer& password);

// Mounts the store and returns once the mount is live. The daemon that serves it gets /dev/null
// as its output and no descriptor of the tool. `name` shows as the mount's source.
void mount(const std::filesystem::path& store, const tessarybase::MountPoint& mountPoint, std::string_view name,
           const tessarybase::SecretBuffer& password);

// Re-keys the store from the current password to the new one.
void changePassword(const std::filesystem::path& store, const tessarybase::SecretBuffer& current,
                    const tessarybase::SecretBuffer& next);

}  // namespace diskimage::gocryptfs
