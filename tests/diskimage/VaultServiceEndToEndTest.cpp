// The vault service with the system command runner and the real tool, gocryptfs and FUSE: what
// a person relies on when they keep files in a vault.

#include "DiskImageTest.h"
#include "Processes.h"

#include "LockCore/ImageInfo.h"
#include "LockCore/PasswordKind.h"
#include "LockCore/SystemCommandRunner.h"
#include "LockCore/VaultError.h"
#include "LockCore/VaultService.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace tessary::test {
namespace {

using lockcore::ImageInfo;
using lockcore::PasswordKind;
using lockcore::VaultError;

// The password SetUp creates each vault with; tests unlock with it unless they have changed it.
constexpr const char* kPassword = "Harbour42Lights";

class VaultServiceEndToEnd : public MountingTest {
protected:
  void SetUp() override {
    MountingTest::SetUp();
    // The base SetUp may skip the test when mounting cannot work here; returning then keeps create
    // from running.
    if (IsSkipped()) return;
    service_.create(path_, "Private", 20, kPassword, PasswordKind::alphanumeric);
  }

  const lockcore::VaultService& service() const { return service_; }
  const tessarybase::ImagePath& path() const { return path_; }

  // True when any listed attachment names this image under ImageInfo::matching's rules.
  bool isAttached() const { return !ImageInfo::matching(path_, service_.attachments()).empty(); }

  // Where the unlocked vault's volume is mounted.
  std::filesystem::path mountPoint() const {
    const auto attachments = ImageInfo::matching(path_, service_.attachments());
    // Empty when the vault is not attached or is listed without a mount point.
    if (attachments.empty() || attachments.front().mountPoints.empty()) return {};
    return attachments.front().mountPoints.front().value();
  }

  // The code of the VaultError the operation throws, or nullopt when it succeeds.
  template <class Operation>
  static std::optional<VaultError::Code> errorOf(Operation operation) {
    // Only VaultError is caught; any other exception leaves errorOf and fails the test.
    try {
      operation();
    } catch (const VaultError& error) {
      return error.code();
    }
    return std::nullopt;
  }

private:
  // Built with each fixture object, so toolPath throws at that point if TESSARY_BIN_DIR is unset.
  lockcore::VaultService service_{std::make_shared<lockcore::SystemCommandRunner>(), toolPath()};
  tessarybase::ImagePath path_{imagePath("Private.sparsebundle")};
};

std::string randomBytes(std::size_t count) {
  // A fixed seed gives the same bytes on every run, so a failure repeats.
  std::mt19937_64 generator(20240611);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// Every name and every byte stored below the folder, for looking for plaintext.
struct StoredData {
  std::vector<std::string> names;
  std::string contents;
};

// Names include folders; contents come only from regular files, concatenated in iteration order.
StoredData storedBelow(const std::filesystem::path& folder) {
  StoredData data;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    data.names.push_back(entry.path().filename().string());
    if (entry.is_regular_file()) data.contents += readFile(entry.path());
  }
  return data;
}

TEST_F(VaultServiceEndToEnd, FilesAreEncryptedOnDiskAndComeBackByteForByte) {
  service().unlock(path(), kPassword);
  const std::filesystem::path folder = mountPoint();
  ASSERT_FALSE(folder.empty());
  const std::string diary = "Dear diary, plaintext-marker-4412: the key is under the mat.\n";
  // 3 * 1024 * 1024 + 17 = 3145745 bytes.
  const std::string photo = randomBytes(3 * 1024 * 1024 + 17);
  writeFile(folder / "diary-entry-7731.txt", diary);
  std::filesystem::create_directory(folder / "Photos 写真");
  writeFile(folder / "Photos 写真" / "holiday-snap-9926.bin", photo);

  service().lock(path());

  EXPECT_FALSE(isAttached());
  EXPECT_FALSE(std::filesystem::exists(folder));
  // The raw vault folder is searched for plaintext names, the diary marker and a 64-byte slice
  // taken 1 MiB into the photo; any hit means something was stored unencrypted.
  const StoredData stored = storedBelow(path().value());
  for (const std::string& name : stored.names) {
    EXPECT_THAT(name, testing::Not(testing::AnyOf(testing::HasSubstr("diary-entry"), testing::HasSubstr("holiday-snap"),
                                                  testing::HasSubstr("写真"))));
  }
  EXPECT_EQ(stored.contents.find("plaintext-marker-4412"), std::string::npos);
  EXPECT_EQ(stored.contents.find(photo.substr(std::size_t{1024} * 1024, 64)), std::string::npos);
  EXPECT_EQ(stored.contents.find("diary-entry-7731"), std::string::npos);

  service().unlock(path(), kPassword);

  // Unlocking again mounts at the same folder that lock removed.
  ASSERT_EQ(mountPoint(), folder);
  EXPECT_EQ(readFile(folder / "diary-entry-7731.txt"), diary);
  // Comparing with == reports the message instead of printing two 3 MiB strings.
  EXPECT_TRUE(readFile(folder / "Photos 写真" / "holiday-snap-9926.bin") == photo) << "the photo came back changed";
}

TEST_F(VaultServiceEndToEnd, AfterAPasswordChangeOnlyTheNewPasswordOpens) {
  service().unlock(path(), kPassword);
  writeFile(mountPoint() / "kept.txt", "still here");

  service().changePassword(path(), lockcore::CurrentPassword(kPassword), lockcore::NewPassword("Lantern7Tide"),
                           PasswordKind::alphanumeric);

  EXPECT_FALSE(isAttached()) << "a password change leaves the vault locked";
  // The old password must now fail with wrongPassword and leave the vault detached.
  EXPECT_EQ(errorOf([&] { service().unlock(path(), kPassword); }), VaultError::wrongPassword);
  EXPECT_FALSE(isAttached());
  service().unlock(path(), "Lantern7Tide");
  EXPECT_EQ(readFile(mountPoint() / "kept.txt"), "still here");
}

TEST_F(VaultServiceEndToEnd, LockFailsWhileAFileIsHeldOpenAndSucceedsOnceItIsClosed) {
  service().unlock(path(), kPassword);
  const std::filesystem::path file = mountPoint() / "open.txt";
  writeFile(file, "in use");
  // The open descriptor keeps the mounted volume busy, so lock is expected to fail with
  // commandFailed and leave the vault attached and the file readable.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);

  const auto refused = errorOf([&] { service().lock(path()); });

  EXPECT_EQ(refused, VaultError::commandFailed);
  EXPECT_TRUE(isAttached());
  EXPECT_EQ(readFile(file), "in use");
  close(fd);
  service().lock(path());
  EXPECT_FALSE(isAttached());
}

TEST_F(VaultServiceEndToEnd, AVaultWhoseDaemonWasKilledStaysListedAndLockClearsIt) {
  service().unlock(path(), kPassword);
  writeFile(mountPoint() / "saved.txt", "saved before the crash");
  // The daemon is looked up by the vault's data folder inside the image path.
  const auto daemon = gocryptfsDaemon(std::filesystem::path(path().value()) / "data");
  ASSERT_TRUE(daemon) << "no gocryptfs daemon serves the vault";

  // Killing the daemon leaves a dead mount behind; the listing must still show it, and lock must
  // clear it, leaving no mounts in the sandbox.
  killAndWait(*daemon);

  EXPECT_TRUE(isAttached()) << "the dead mount dropped out of the listing";
  service().lock(path());
  EXPECT_FALSE(isAttached());
  EXPECT_TRUE(sandbox().mounts().empty());
  // The file written before the kill survives.
  service().unlock(path(), kPassword);
  EXPECT_EQ(readFile(mountPoint() / "saved.txt"), "saved before the crash");
}

}  // namespace
}  // namespace tessary::test
