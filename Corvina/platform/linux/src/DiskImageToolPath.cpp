/*
 * Finds the disk image tool: beside the program when an executable regular file is there,
 * otherwise at the install-relative path, which is returned without checking that it exists.
 */
#include "platform/linux/DiskImageToolPath.h"

#include <sys/stat.h>
#include <unistd.h>

namespace corvina {

namespace {

constexpr const char* kToolName = "tessary-diskimage";

bool isExecutableFile(const std::filesystem::path& path) {
  struct stat status {};
  // stat follows links, so a link to an executable file beside the program also counts.
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path diskImageToolPath(const std::filesystem::path& programFolder) {
  std::filesystem::path beside = programFolder / kToolName;
  if (isExecutableFile(beside)) return beside;
  // TESSARY_LIBEXEC_FROM_BIN: the tool's install folder relative to the program's.
  return (programFolder / TESSARY_LIBEXEC_FROM_BIN / kToolName).lexically_normal();
}

}  // namespace corvina
