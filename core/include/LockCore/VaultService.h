#pragma once

#include "LockCore/Attachment.h"
#include "LockCore/CommandRunning.h"
#include "LockCore/CurrentPassword.h"
#include "LockCore/LockReport.h"
#include "LockCore/NewPassword.h"
#include "LockCore/PasswordKind.h"
#include "TessaryBase/ImagePath.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lockcore {

// Every vault operation, as runs of the disk-image tool. Stateless: each decision asks the tool
// afresh. Passwords reach the tool on standard input only, and the buffer that carried them is
// zeroed on every path. Errors: VaultError, or the runner's and the property-list reader's own.
class VaultService {
public:
  static constexpr std::size_t kMaximumToolPasswordBytes = 1024;
  static constexpr std::size_t kMaximumVolumeNameBytes = 255;
  static constexpr std::int64_t kMaximumCapacityGB = 1024;
  // How long one run of the tool may take before it is ended: a backstop for a tool that hangs,
  // far beyond what a sound run needs. Queries only read; changes start or stop gocryptfs and
  // derive keys.
  static constexpr std::chrono::seconds kQueryTimeLimit{30};
  static constexpr std::chrono::seconds kChangeTimeLimit{120};

  VaultService(std::shared_ptr<CommandRunning> runner, std::string toolPath);

  void create(const tessarybase::ImagePath& path, const std::string& volumeName, std::int64_t capacityGB,
              std::string_view password, PasswordKind kind) const;
  void unlock(const tessarybase::ImagePath& path, std::string_view password) const;
  void lock(const tessarybase::ImagePath& path) const;
  // Locks every image with one attachment list before and one after, however many images are
  // asked for: each attachment found is detached once, in the order of the images. The list
  // after is read only when some image may still be locked by it.
  LockReport lockAll(std::span<const tessarybase::ImagePath> paths) const;
  void changePassword(const tessarybase::ImagePath& path, CurrentPassword current, NewPassword replacement,
                      PasswordKind kind) const;
  void checkEncryption(const tessarybase::ImagePath& path) const;
  // Checks the image as checkEncryption() does, and gives the volume name stored in it when the
  // tool tells one that can be shown (1 to 255 bytes of UTF-8, no control characters or line
  // breaks); none otherwise, as from a tool that does not tell it.
  std::optional<std::string> encryptedVolumeName(const tessarybase::ImagePath& path) const;
  std::vector<Attachment> attachments() const;

  const std::string& toolPath() const noexcept { return toolPath_; }

private:
  std::vector<std::uint8_t> command(const std::vector<std::string>& arguments,
                                    std::optional<std::string_view> password) const;

  std::shared_ptr<CommandRunning> runner_;
  std::string toolPath_;
};

}  // namespace lockcore
