#include "Gocryptfs.h"

#include "HelperProgram.h"
#include "Passwords.h"
#include "ToolError.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace diskimage::gocryptfs {

using tessarybase::SecretBuffer;

namespace {

const std::string kProgram = "gocryptfs";
constexpr std::string_view kConfigFile = "gocryptfs.conf";
// -passwd writes the new configuration here and renames it into place. A run that could not
// write it (a full disk) leaves it behind, and every later -passwd then fails because it exists.
constexpr std::string_view kConfigTemporaryFile = "gocryptfs.conf.tmp";

// gocryptfs reads each password up to the end of its line.
SecretBuffer passwordLines(std::initializer_list<const SecretBuffer*> passwords) {
  std::size_t size = 0;
  for (const SecretBuffer* password : passwords) size += password->size() + 1;
  SecretBuffer lines(size);
  for (const SecretBuffer* password : passwords) {
    lines.append(password->bytes());
    lines.append(std::uint8_t{'\n'});
  }
  return lines;
}

// What a failed run means, from its exit code.
std::string failure(int status) {
  switch (static_cast<ExitCode>(status)) {
  case ExitCode::success: break;
  case ExitCode::passwordIncorrect: return "wrong password";
  case ExitCode::passwordEmpty: return "the password is empty";
  case ExitCode::cipherDirNotEmpty: return "the store folder is not empty";
  case ExitCode::mountPointNotEmpty: return "the mount folder is not empty";
  case ExitCode::configUnreadable: return "cannot read the store's configuration";
  case ExitCode::configUnwritable: return "cannot write the store's configuration (the disk may be full)";
  }
  return std::string("gocryptfs failed with status ").append(std::to_string(status));
}

void run(std::string_view action, const std::vector<std::string>& arguments, const SecretBuffer& input,
         tessarybase::ChildCommand::Group group = tessarybase::ChildCommand::Group::callers) {
  const int status = runHelper(kProgram, arguments, input.bytes(), group);
  if (status == 0) return;
  const bool wrongPassword = static_cast<ExitCode>(status) == ExitCode::passwordIncorrect;
  throw ToolError({action, ": ", failure(status)}, wrongPassword ? kWrongPasswordStatus : kFailureStatus);
}

void removeConfigTemporaryFile(const std::filesystem::path& store) {
  std::error_code ignored;
  std::filesystem::remove(store / kConfigTemporaryFile, ignored);
}

}  // namespace

bool isStore(int folder) {
  struct stat status {};
  return ::fstatat(folder, std::string(kConfigFile).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode);
}

void initialize(const std::filesystem::path& folder, const SecretBuffer& password) {
  run("cannot create the encrypted store", {"-init", "-q", "--", folder}, passwordLines({&password}));
}

void mount(const std::filesystem::path& store, const tessarybase::MountPoint& mountPoint, std::string_view name,
           const SecretBuffer& password) {
  // gocryptfs returns only once its daemon reports the mount live. -nosyslog keeps that daemon
  // from starting a logger process; its output goes to /dev/null (see runHelper).
  run("cannot attach the image",
      {"-q", "-nosyslog", std::string("-fsname=").append(name), "--", store, mountPoint.value()},
      passwordLines({&password}), tessarybase::ChildCommand::Group::ownSession);
}

void changePassword(const std::filesystem::path& store, const SecretBuffer& current, const SecretBuffer& next) {
  removeConfigTemporaryFile(store);
  try {
    run("cannot change the password", {"-passwd", "-q", "--", store}, passwordLines({&current, &next}));
  } catch (...) {
    removeConfigTemporaryFile(store);
    throw;
  }
}

}  // namespace diskimage::gocryptfs
