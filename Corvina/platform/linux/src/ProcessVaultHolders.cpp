/*
 * Lists the current user's processes that hold something under a given folder, each with a name.
 * holdersOf lists the proc entries in pid order and checks each through holds, which looks at the
 * working folder, the root, every open descriptor and every mapped file. applicationName then
 * names a holder from the desktop entry it was itself launched from, or else from its comm file.
 */
#include "platform/linux/ProcessVaultHolders.h"

#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/LaunchEnvironment.h"
#include "platform/linux/ProcFs.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string_view>

namespace corvina {

namespace {

// The path itself or anything below it; "/a/bc" is not under "/a/b".
bool isUnder(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// The path column of /proc/PID/maps: the sixth field, which may hold spaces.
bool mapsUnder(const std::string& maps, std::string_view folder) {
  std::istringstream lines(maps);
  for (std::string line; std::getline(lines, line);) {
    // Only the path column starts with '/', so the first slash marks it; anonymous mappings have
    // no slash and are passed over.
    const std::size_t path = line.find('/');
    if (path != std::string::npos && isUnder(std::string_view(line).substr(path), folder)) return true;
  }
  return false;
}

bool holds(const ProcFs& proc, pid_t pid, std::string_view folder) {
  for (const std::string_view link : {"cwd", "root"}) {
    if (const auto target = proc.link(pid, link); target && isUnder(*target, folder)) return true;
  }
  for (const std::string& fd : proc.entries(pid, "fd")) {
    if (const auto target = proc.link(pid, "fd/" + fd); target && isUnder(*target, folder)) return true;
  }
  const auto maps = proc.read(pid, "maps");
  return maps && mapsUnder(*maps, folder);
}

// The name of the desktop entry the process itself was launched from (not one it inherited
// from the process that launched it), else the program's name.
QString applicationName(const ProcFs& proc, pid_t pid) {
  const std::string environment = proc.read(pid, "environ").value_or(std::string());
  const auto file = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE");
  const auto launchedPid = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID");
  // Only when the launch pid is this process's own: a child inherits both variables with its
  // parent's pid, and falls back to its comm name.
  if (file && launchedPid && *launchedPid == std::to_string(pid)) {
    const auto info = loadDesktopAppInfo(QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size())));
    if (info) return QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info.get())));
  }
  std::string command = proc.read(pid, "comm").value_or(std::string());
  while (!command.empty() && command.back() == '\n') command.pop_back();
  return QString::fromStdString(command);
}

}  // namespace

ProcessVaultHolders::ProcessVaultHolders(std::string procRoot) : procRoot_(std::move(procRoot)) {}

QList<VaultHolder> ProcessVaultHolders::holdersOf(const QString& folder) const {
  const std::string path = folder.toStdString();
  QList<VaultHolder> holders;
  // A relative or empty folder cannot match the absolute targets the kernel reports, so nothing is
  // listed.
  if (path.empty() || !path.starts_with('/')) return holders;
  const ProcFs proc(procRoot_);
  std::vector<pid_t> pids = proc.processes();
  std::ranges::sort(pids);
  for (const pid_t pid : pids) {
    // Skips this process and those of other users; a process whose owner cannot be read gives
    // nullopt, which never equals a uid.
    if (pid == ::getpid() || proc.owner(pid) != ::getuid()) continue;
    if (holds(proc, pid, path)) holders.append(VaultHolder{applicationName(proc, pid), pid});
  }
  return holders;
}

}  // namespace corvina
