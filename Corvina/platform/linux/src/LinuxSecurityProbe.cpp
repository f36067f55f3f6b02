/*
 * Answers status items about the machine's protection: disk encryption, secure boot and mandatory
 * access control. Each check reads files under root_ or runs lsblk or mokutil through runner_,
 * then hands the raw facts to classify functions. inspect routes a TextKey to its check and turns
 * any exception into unavailable.
 */
#include "platform/linux/LinuxSecurityProbe.h"

#include "platform/linux/DiskEncryption.h"
#include "platform/linux/MandatoryAccessControl.h"
#include "platform/linux/MountInfo.h"
#include "platform/linux/SecureBoot.h"

#include "TessaryBase/RegularFile.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace corvina {

using lockcore::TextKey;

namespace {

// Tools are named by absolute path, so no PATH lookup takes place.
constexpr const char* kLsblk = "/usr/bin/lsblk";
constexpr const char* kMokutil = "/usr/bin/mokutil";
// Read relative to root_, like every file this class reads.
constexpr const char* kSecureBootVariable = "sys/firmware/efi/efivars/SecureBoot-8be4df61-93ca-11d2-aa0d-00e098032b8c";
// A status tool that hangs must not keep the status page waiting for ever.
constexpr std::chrono::seconds kStatusToolTimeLimit{30};

// When HOME is unset the path is empty, and diskEncryption then answers unavailable.
std::filesystem::path defaultHome() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? std::filesystem::path(home) : std::filesystem::path();
}

// Status files are small; a mount table of a few hundred mounts is the largest.
constexpr std::size_t kMaximumStatusFileBytes = 16 << 20;

// Reading is capped at 16 MiB (16 << 20 bytes).
std::optional<std::string> readPath(const std::filesystem::path& path) {
  return tessarybase::tryReadRegularFile(path, kMaximumStatusFileBytes);
}

// fscrypt marks an encrypted folder with this attribute.
bool isFscryptEncrypted(const std::filesystem::path& folder) {
  // The encrypted attribute counts only when the attribute mask says the file system reports it;
  // if statx itself fails, the answer is false.
  struct statx status {};
  if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &status) != 0) return false;
  return (status.stx_attributes_mask & STATX_ATTR_ENCRYPTED) != 0 &&
         (status.stx_attributes & STATX_ATTR_ENCRYPTED) != 0;
}

// Qt's decoder refuses overlong forms, surrogates and values past U+10FFFF.
bool isValidUtf8(std::string_view text) {
  // Stateless decodes the whole text at once, so hasError covers all of it.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  [[maybe_unused]] const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  return !decoder.hasError();
}

}  // namespace

// An empty home means the HOME variable is used instead.
LinuxSecurityProbe::LinuxSecurityProbe(std::shared_ptr<lockcore::CommandRunning> runner, std::filesystem::path root,
                                       std::filesystem::path home)
    : runner_(std::move(runner)), root_(std::move(root)), home_(home.empty() ? defaultHome() : std::move(home)) {}

// fileVault maps to disk encryption, gatekeeper to secure boot and sip to mandatory access
// control; any other key, or any exception a check throws, gives unavailable.
TextKey LinuxSecurityProbe::inspect(TextKey item) {
  try {
    switch (item) {
    case TextKey::fileVault: return diskEncryption();
    case TextKey::gatekeeper: return secureBoot();
    case TextKey::sip: return mandatoryAccessControl();
    default: return TextKey::unavailable;
    }
  } catch (const std::exception&) {
    return TextKey::unavailable;
  }
}

// Checks in turn: fscrypt on the home folder, the file system type of the mount holding home, and
// then the block device stack under that mount.
TextKey LinuxSecurityProbe::diskEncryption() {
  if (home_.empty()) return TextKey::unavailable;
  if (isFscryptEncrypted(home_)) return TextKey::enabled;

  std::error_code error;
  // weakly_canonical resolves symlinks, so the path can be compared with mount points even if its
  // tail does not exist.
  const auto home = std::filesystem::weakly_canonical(home_, error);
  const auto mountInfo = readFile("proc/self/mountinfo");
  if (error || !mountInfo) return TextKey::unavailable;
  const auto mount = mountHolding(*mountInfo, home.string());
  if (!mount) return TextKey::unavailable;
  if (isEncryptingFileSystem(mount->fileSystem)) return TextKey::enabled;
  // Network, overlay and other virtual file systems name no block device to look under.
  if (!mount->source.starts_with("/dev/")) return TextKey::unavailable;

  // lsblk lists JSON for the device and, through -s, the devices beneath it. A nonzero exit status
  // gives unavailable.
  const auto listing = output(kLsblk, {"-J", "-s", "-o", "NAME,TYPE", mount->source}, true);
  return listing ? classifyBlockStack(*listing) : TextKey::unavailable;
}

// Without the EFI firmware folder, secure boot is unavailable. mokutil is asked first, and the EFI
// variable is read only when mokutil gives no verdict.
TextKey LinuxSecurityProbe::secureBoot() {
  std::error_code error;
  if (!std::filesystem::is_directory(root_ / "sys/firmware/efi", error)) return TextKey::unavailable;

  // requireSuccess is false, so mokutil's output is classified even when it exits nonzero.
  if (const auto state = output(kMokutil, {"--sb-state"}, false)) {
    const TextKey verdict = classifySecureBootState(*state);
    if (verdict != TextKey::unavailable) return verdict;
  }
  const auto variable = readFile(kSecureBootVariable);
  if (!variable) return TextKey::unavailable;
  return classifySecureBootVariable({reinterpret_cast<const std::uint8_t*>(variable->data()), variable->size()});
}

// Every file that cannot be read is passed on as nullopt, which the classifier treats as an
// unknown fact.
TextKey LinuxSecurityProbe::mandatoryAccessControl() {
  return classifyMandatoryAccessControl(MandatoryAccessControlFacts{
      readFile("sys/fs/selinux/enforce"), readFile("sys/module/apparmor/parameters/enabled"), apparmorProfiles(),
      readFile("sys/kernel/security/lsm")});
}

std::optional<std::string> LinuxSecurityProbe::readFile(const std::filesystem::path& relative) const {
  return readPath(root_ / relative);
}

// Prefers the single profiles file. Otherwise it builds the same "name (mode)" lines from the
// policy folder, e.g. entry "usr.bin.x" with mode "enforce\n" gives "usr.bin.x (enforce)\n". Any
// unreadable mode gives nullopt, and an empty folder gives an empty string.
std::optional<std::string> LinuxSecurityProbe::apparmorProfiles() const {
  if (auto profiles = readFile("sys/kernel/security/apparmor/profiles")) return profiles;
  const auto folder = root_ / "sys/kernel/security/apparmor/policy/profiles";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::string profiles;
  for (const auto& entry : entries) {
    const auto mode = readPath(entry.path() / "mode");
    if (!mode) return std::nullopt;
    profiles += entry.path().filename().string() + " (" + mode->substr(0, mode->find('\n')) + ")\n";
  }
  return profiles;
}

// Returns nullopt when the run throws system_error, when requireSuccess is set and the status is
// nonzero, or when the output is not valid UTF-8.
std::optional<std::string> LinuxSecurityProbe::output(const std::string& tool,
                                                      const std::vector<std::string>& arguments, bool requireSuccess) {
  lockcore::CommandResult result;
  try {
    result = runner_->run(tool, arguments, std::nullopt, kStatusToolTimeLimit);
  } catch (const std::system_error&) {
    return std::nullopt;  // not installed, could not start, or did not finish in time
  }
  if (requireSuccess && result.status != 0) return std::nullopt;
  std::string text(result.output.begin(), result.output.end());
  if (!isValidUtf8(text)) return std::nullopt;
  return text;
}

}  // namespace corvina
