#include "LockCore/VaultService.h"

#include "LockCore/ImageInfo.h"
#include "TessaryBase/SecretBuffer.h"
#include "LockCore/VaultError.h"
#include "TessaryBase/PropertyList.h"
#include "TessaryBase/SharedFolder.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace lockcore {

using tessarybase::ImagePath;
using tessarybase::SecretBuffer;

namespace {

[[noreturn]] void fail(VaultError::Code code) { throw VaultError(code); }

bool holdsNul(std::string_view text) noexcept { return text.find('\0') != std::string_view::npos; }

// What the tool can take on its input: a NUL would end the password early.
bool isToolPassword(std::string_view password) noexcept {
  return !password.empty() && password.size() <= VaultService::kMaximumToolPasswordBytes && !holdsNul(password);
}

// Nothing but white space and line breaks (Unicode White_Space), or nothing at all.
bool isBlank(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  for (std::int64_t offset = 0; offset < length;) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint < 0 || !u_isUWhiteSpace(codePoint)) return false;
  }
  return true;
}

// The tool's standard input: each password's UTF-8 bytes followed by one zero byte.
SecretBuffer passwordInput(std::initializer_list<std::string_view> passwords) {
  std::size_t size = 0;
  for (const std::string_view password : passwords) size += password.size() + 1;
  SecretBuffer input(size);
  for (const std::string_view password : passwords) {
    input.append(password);
    input.append(std::uint8_t{0});
  }
  return input;
}

// A volume name fit to be shown as a vault's name: 1 to 255 bytes of UTF-8, not blank, with no
// control character or line break.
bool isShowableName(std::string_view name) {
  if (name.empty() || name.size() > VaultService::kMaximumVolumeNameBytes || isBlank(name)) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const auto length = static_cast<std::int64_t>(name.size());
  for (std::int64_t offset = 0; offset < length;) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    if (codePoint < 0) return false;
    const auto category = static_cast<UCharCategory>(u_charType(codePoint));
    if (category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR) return false;
  }
  return true;
}

std::chrono::milliseconds timeLimit(const std::vector<std::string>& arguments) {
  const bool query = !arguments.empty() && (arguments.front() == "info" || arguments.front() == "isencrypted");
  return query ? VaultService::kQueryTimeLimit : VaultService::kChangeTimeLimit;
}

// The input is zeroed once the tool has finished; when the runner throws, its destructor does.
CommandResult runWithSecret(CommandRunning& runner, const std::string& tool, const std::vector<std::string>& arguments,
                            SecretBuffer input) {
  CommandResult result = runner.run(tool, arguments, input.bytes(), timeLimit(arguments));
  input.wipe();
  return result;
}

std::vector<std::uint8_t> successfulOutput(CommandResult result) {
  if (result.status != 0) throw VaultError::failedCommand(result.status);
  return std::move(result.output);
}

}  // namespace

VaultService::VaultService(std::shared_ptr<CommandRunning> runner, std::string toolPath)
    : runner_(std::move(runner)), toolPath_(std::move(toolPath)) {}

std::vector<std::uint8_t> VaultService::command(const std::vector<std::string>& arguments,
                                                std::optional<std::string_view> password) const {
  if (!password) return successfulOutput(runner_->run(toolPath_, arguments, std::nullopt, timeLimit(arguments)));
  if (!isToolPassword(*password)) fail(VaultError::invalidInput);
  return successfulOutput(runWithSecret(*runner_, toolPath_, arguments, passwordInput({*password})));
}

std::vector<Attachment> VaultService::attachments() const {
  return ImageInfo::parse(command({"info", "-plist"}, std::nullopt));
}

void VaultService::checkEncryption(const ImagePath& path) const { encryptedVolumeName(path); }

std::optional<std::string> VaultService::encryptedVolumeName(const ImagePath& path) const {
  const std::vector<std::uint8_t> output = command({"isencrypted", path.value(), "-plist"}, std::nullopt);
  const tessarybase::PropertyList answer = tessarybase::PropertyList::read(output);
  const plist_t encrypted = tessarybase::entry(answer.root(), "encrypted");
  std::uint8_t value = 0;
  if (tessarybase::hasType(encrypted, PLIST_BOOLEAN)) plist_get_bool_val(encrypted, &value);
  if (value == 0) fail(VaultError::notEncrypted);
  // A tool that does not tell the name leaves it out: the caller names the vault otherwise.
  std::optional<std::string> name = tessarybase::stringValue(tessarybase::entry(answer.root(), "volume-name"));
  if (name && !isShowableName(*name)) name.reset();
  return name;
}

void VaultService::create(const ImagePath& image, const std::string& volumeName, std::int64_t capacityGB,
                          std::string_view password, PasswordKind kind) const {
  const std::string& path = image.value();
  // A NUL would cut the path or name short on the tool's command line.
  if (!path.starts_with('/') || !path.ends_with(".sparsebundle") || holdsNul(path)) fail(VaultError::invalidInput);
  if (isBlank(volumeName)) fail(VaultError::invalidInput);
  if (volumeName.size() > kMaximumVolumeNameBytes || holdsNul(volumeName) || capacityGB < 1 ||
      capacityGB > kMaximumCapacityGB) {
    fail(VaultError::invalidInput);
  }
  if (!accepts(kind, password)) fail(VaultError::invalidInput);
  // Even a dangling symbolic link counts: the tool must never create through one.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) fail(VaultError::alreadyExists);
  // The tool refuses such a folder too; saying so here lets the user be told why.
  struct stat folder {};
  if (::stat(std::filesystem::path(path).parent_path().c_str(), &folder) == 0 &&
      tessarybase::othersCanChangeEntries(folder, ::geteuid())) {
    fail(VaultError::sharedFolder);
  }

  command({"create", "-size", std::to_string(capacityGB) + "g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname",
           volumeName, "-encryption", "AES-256", "-stdinpass", path},
          password);
  checkEncryption(image);
}

void VaultService::unlock(const ImagePath& path, std::string_view password) const {
  checkEncryption(path);
  if (!ImageInfo::matching(path, attachments()).empty()) return;
  command({"attach", path.value(), "-stdinpass", "-nobrowse", "-noautoopen", "-plist"}, password);
  if (ImageInfo::matching(path, attachments()).empty()) fail(VaultError::invalidResponse);
}

void VaultService::lock(const ImagePath& path) const {
  const LockReport report = lockAll(std::span(&path, 1));
  if (report.failures.front()) std::rethrow_exception(report.failures.front());
}

LockReport VaultService::lockAll(std::span<const ImagePath> paths) const {
  LockReport report{.failures = std::vector<std::exception_ptr>(paths.size()), .remaining = std::nullopt};
  if (paths.empty()) return report;
  std::vector<Attachment> before;
  try {
    before = attachments();
  } catch (...) {
    std::ranges::fill(report.failures, std::current_exception());
    return report;
  }

  // Two records of one image (through a link, say) detach it once; a refused detach is tried
  // again for the next record, as a separate lock of that record would.
  std::vector<tessarybase::DeviceEntry> detached;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    try {
      for (const Attachment& attachment : ImageInfo::matching(paths[index], before)) {
        if (attachment.devices.empty()) fail(VaultError::invalidResponse);
        const tessarybase::DeviceEntry& device = attachment.devices.front();
        if (std::ranges::find(detached, device) != detached.end()) continue;
        command({"detach", device.value()}, std::nullopt);
        detached.push_back(device);
      }
    } catch (...) {
      report.failures[index] = std::current_exception();
    }
  }
  if (std::ranges::all_of(report.failures, [](const std::exception_ptr& failure) { return bool(failure); })) {
    return report;
  }

  try {
    report.remaining = attachments();
  } catch (...) {
    for (std::exception_ptr& failure : report.failures) {
      if (!failure) failure = std::current_exception();
    }
    return report;
  }
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (!report.failures[index] && !ImageInfo::matching(paths[index], *report.remaining).empty()) {
      report.failures[index] = std::make_exception_ptr(VaultError(VaultError::stillAttached));
    }
  }
  return report;
}

void VaultService::changePassword(const ImagePath& path, CurrentPassword current, NewPassword replacement,
                                  PasswordKind kind) const {
  if (!accepts(kind, replacement.value()) || !isToolPassword(current.value())) fail(VaultError::invalidInput);
  lock(path);
  checkEncryption(path);
  successfulOutput(runWithSecret(*runner_, toolPath_, {"chpass", path.value(), "-oldstdinpass", "-newstdinpass"},
                                 passwordInput({current.value(), replacement.value()})));
}

}  // namespace lockcore
