// Deleting a vault's image with the real tool on real folders: only an encrypted image is
// deleted, only the one that was checked, and never from a folder another user can change.

#include "DiskImageTest.h"

#include "LockCore/ImageDeleter.h"
#include "LockCore/ImageInfo.h"
#include "LockCore/SystemCommandRunner.h"
#include "LockCore/VaultError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace tessary::test {
namespace {

namespace fs = std::filesystem;
using lockcore::VaultError;

constexpr const char* kPassword = "Lantern-Orchard-27";
constexpr uid_t kNobody = 65534;

// What an erase threw: a VaultError's code, another error's text, or nothing.
struct Outcome {
  std::optional<VaultError::Code> vaultError;
  std::string otherError;

  bool succeeded() const { return !vaultError && otherError.empty(); }
};

class ImageDeletion : public DiskImageTest {
protected:
  // One real image for every test: gocryptfs spends a second of key stretching per store.
  static void SetUpTestSuite() {
    original_ = new Sandbox;
    const ToolRun run = create((original_->root() / "Original.sparsebundle").string(), "Vault", kPassword);
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  static void TearDownTestSuite() {
    delete original_;
    original_ = nullptr;
  }

  static void copyImage(const fs::path& to) {
    fs::copy(original_->root() / "Original.sparsebundle", to, fs::copy_options::recursive);
  }

  Outcome erase(const fs::path& path) const {
    try {
      lockcore::ImageDeleter(service_).erase(tessarybase::ImagePath(path.string()));
    } catch (const VaultError& error) {
      return {error.code(), {}};
    } catch (const std::exception& error) {
      return {std::nullopt, error.what()};
    }
    return {};
  }

  bool isAttached(const fs::path& path) const {
    return !lockcore::ImageInfo::matching(tessarybase::ImagePath(path.string()), service_.attachments()).empty();
  }

  // A folder with something precious in it, which no deletion may touch.
  static fs::path precious(const fs::path& folder) {
    fs::create_directories(folder / "drafts");
    writeFile(folder / "thesis.txt", "years of work");
    writeFile(folder / "drafts" / "chapter 1.txt", "the beginning");
    return folder;
  }
  static bool isIntact(const fs::path& folder) {
    return readFile(folder / "thesis.txt") == "years of work" &&
           readFile(folder / "drafts" / "chapter 1.txt") == "the beginning";
  }

  static bool exists(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

  lockcore::VaultService service_{std::make_shared<lockcore::SystemCommandRunner>(), toolPath()};

private:
  static inline Sandbox* original_ = nullptr;
};

TEST_F(ImageDeletion, DeletesTheImageAndNothingBesideIt) {
  const fs::path image = sandbox().root() / "Vault.sparsebundle";
  copyImage(image);
  const fs::path beside = precious(sandbox().root() / "Vault.sparsebundle 2");

  const Outcome outcome = erase(image);

  EXPECT_TRUE(outcome.succeeded()) << outcome.otherError;
  EXPECT_FALSE(exists(image));
  EXPECT_TRUE(isIntact(beside));
}

TEST_F(ImageDeletion, AVaultRegisteredThroughALinkLosesTheImageThenTheLink) {
  fs::create_directory(sandbox().root() / "images");
  const fs::path image = sandbox().root() / "images" / "Vault.sparsebundle";
  const fs::path link = sandbox().root() / "Vault shortcut.sparsebundle";
  copyImage(image);
  fs::create_directory_symlink(image, link);

  const Outcome outcome = erase(link);

  EXPECT_TRUE(outcome.succeeded()) << outcome.otherError;
  EXPECT_FALSE(exists(image));
  EXPECT_FALSE(exists(link));
  EXPECT_TRUE(fs::exists(sandbox().root() / "images"));
}

TEST_F(ImageDeletion, WhatIsNotAnEncryptedImageIsRefusedAndLosesNothing) {
  const fs::path root = sandbox().root();
  const fs::path documents = precious(root / "Documents");
  fs::create_directory_symlink(documents, root / "Documents.sparsebundle");
  writeFile(root / "File.sparsebundle", "a file, not a folder");
  copyImage(root / "Piped.sparsebundle");
  precious(root / "Piped.sparsebundle" / "data" / "kept");
  fs::remove(root / "Piped.sparsebundle" / "Info.plist");
  ASSERT_EQ(mkfifo((root / "Piped.sparsebundle" / "Info.plist").c_str(), 0600), 0);

  for (const char* name : {"Documents", "Documents.sparsebundle", "File.sparsebundle", "Piped.sparsebundle"}) {
    EXPECT_FALSE(erase(root / name).succeeded()) << name;
  }
  EXPECT_EQ(erase(root / "Missing.sparsebundle").vaultError, VaultError::invalidInput);
  EXPECT_TRUE(isIntact(documents));
  EXPECT_TRUE(exists(root / "Documents.sparsebundle"));
  EXPECT_EQ(readFile(root / "File.sparsebundle"), "a file, not a folder");
  EXPECT_TRUE(isIntact(root / "Piped.sparsebundle" / "data" / "kept"));
}

TEST_F(ImageDeletion, AnImageInAFolderAnotherUserCanChangeIsRefused) {
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t imageOwner;
    bool deleted;
  };
  const uid_t user = geteuid();
  for (const Case& c :
       {Case{"writableByAll", 0777, user, user, false}, Case{"writableByTheGroup", 0770, user, user, false},
        Case{"ownedByAnotherUser", 0755, kNobody, user, false},
        Case{"stickyWithTheUsersImage", 01777, user, user, true},
        Case{"stickyWithAnotherUsersImage", 01777, user, kNobody, false},
        Case{"stickyButOwnedByAnotherUser", 01777, kNobody, user, false}, Case{"private", 0700, user, user, true}}) {
    SCOPED_TRACE(c.name);
    if ((c.folderOwner != user || c.imageOwner != user) && user != 0) continue;  // only root can give files away
    const fs::path folder = sandbox().root() / c.name;
    const fs::path image = folder / "Vault.sparsebundle";
    fs::create_directory(folder);
    copyImage(image);
    ASSERT_EQ(lchown(image.c_str(), c.imageOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chown(folder.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);

    const Outcome outcome = erase(image);

    if (c.deleted) {
      EXPECT_TRUE(outcome.succeeded()) << outcome.otherError;
    } else {
      EXPECT_EQ(outcome.vaultError, VaultError::sharedFolder) << outcome.otherError;
    }
    EXPECT_EQ(exists(image), !c.deleted);
  }
}

TEST_F(ImageDeletion, ALinkInAFolderAnotherUserCanChangeIsRefused) {
  // Whoever can replace the link chooses the image, another of the user's vaults for one.
  const fs::path image = sandbox().root() / "Vault.sparsebundle";
  const fs::path shared = sandbox().root() / "shared";
  copyImage(image);
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  fs::create_directory_symlink(image, shared / "Vault link");

  EXPECT_EQ(erase(shared / "Vault link").vaultError, VaultError::sharedFolder);
  EXPECT_TRUE(exists(image));
  EXPECT_TRUE(exists(shared / "Vault link"));
}

TEST_F(ImageDeletion, NeverReachesIntoAnotherMountInsideTheImage) {
  const fs::path image = sandbox().root() / "Vault.sparsebundle";
  copyImage(image);
  const auto disk = sandbox().mountSmallDisk("Vault.sparsebundle/data/disk", std::size_t{1024} * 1024);
  if (!disk) GTEST_SKIP() << "cannot mount a tmpfs here";
  precious(*disk);
  // A bind mount shares the image's filesystem: only the mount tells it apart.
  const fs::path bound = precious(sandbox().root() / "Elsewhere");
  fs::create_directory(image / "data" / "bound");
  ASSERT_EQ(mount(bound.c_str(), (image / "data" / "bound").c_str(), nullptr, MS_BIND, nullptr), 0);

  EXPECT_FALSE(erase(image).succeeded());
  EXPECT_TRUE(isIntact(*disk));
  EXPECT_TRUE(isIntact(bound));
}

// The vault is registered through a link. Another user who can write the folder holding the
// links exchanges it with a link of theirs to the user's documents.
class SwappedLink : public ImageDeletion {
protected:
  void SetUp() override {
    precious(documents_);
    fs::create_directory_symlink(documents_, theirs_);
  }

  // Runs the rounds: each puts the image and the links back as the vault was registered, runs
  // the attack beside one deletion, then makes sure the documents are whole.
  void attack(const std::function<void()>& beforeDeletion, int rounds) {
    int deleted = 0;
    for (int round = 0; round < rounds; ++round) {
      if (!exists(image_)) copyImage(image_);
      // A deletion removes the link to the image once it leads nowhere, under either name.
      for (const fs::path& name : {registered_, theirs_}) {
        if (!exists(name)) fs::create_directory_symlink(image_, name);
      }
      if (fs::read_symlink(registered_) != image_) swap();
      beforeDeletion();
      if (erase(registered_).succeeded()) ++deleted;
      ASSERT_TRUE(isIntact(documents_)) << "round " << round;
    }
    EXPECT_GT(deleted, 0);
  }

  void swap() const { renameat2(AT_FDCWD, registered_.c_str(), AT_FDCWD, theirs_.c_str(), RENAME_EXCHANGE); }
  const fs::path& image() const { return image_; }

private:
  fs::path image_ = sandbox().root() / "Vault.sparsebundle";
  fs::path documents_ = sandbox().root() / "Documents";
  fs::path registered_ = sandbox().root() / "vault";
  fs::path theirs_ = sandbox().root() / "theirs";
};

TEST_F(SwappedLink, AsFastAsTheyCanNeverCostsTheDocumentsAFile) {
  std::atomic<bool> swapping = true;
  std::jthread attacker([&] {
    // Fails while a deletion has taken one of the links away.
    while (swapping) swap();
  });
  attack([] {}, 150);
  swapping = false;
}

TEST_F(SwappedLink, RightAfterTheCheckNeverCostsTheDocumentsAFile) {
  std::jthread attacker;
  attack(
      [&] {
        if (attacker.joinable()) attacker.join();
        // The check reads the image's Info.plist; the moment it is done, the link changes.
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, image().c_str(), IN_CLOSE_NOWRITE), 0);
        attacker = std::jthread([this, watch] {
          alignas(inotify_event) char events[4096];
          pollfd ready{watch, POLLIN, 0};
          if (poll(&ready, 1, 10'000) > 0 && read(watch, events, sizeof events) > 0) swap();
          close(watch);
        });
      },
      40);
}

using AttachedImageDeletion = ImageDeletion;

TEST_F(AttachedImageDeletion, AnAttachedImageIsLockedFirstAndOneInUseIsKept) {
  if (!hasFuse()) GTEST_SKIP() << fuseMissingReason();
  const fs::path idle = sandbox().root() / "Idle.sparsebundle";
  const fs::path busy = sandbox().root() / "Busy.sparsebundle";
  copyImage(idle);
  copyImage(busy);
  service_.unlock(tessarybase::ImagePath(idle.string()), kPassword);
  service_.unlock(tessarybase::ImagePath(busy.string()), kPassword);
  const fs::path busyFolder = sandbox().vaults() / "Vault 2";
  writeFile(busyFolder / "open.txt", "still being written");
  const int held = open((busyFolder / "open.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);

  EXPECT_TRUE(erase(idle).succeeded());
  EXPECT_FALSE(erase(busy).succeeded());

  close(held);
  EXPECT_FALSE(exists(idle));
  EXPECT_FALSE(isAttached(idle));
  EXPECT_TRUE(isAttached(busy));
  EXPECT_EQ(readFile(busyFolder / "open.txt"), "still being written");
}

// The same folder reached through a bind mount of a folder above it: the image is mounted under
// that other name, and deleting it would pull the store from under the mounted vault.
TEST_F(AttachedImageDeletion, AnImageAttachedUnderAnotherNameIsKept) {
  if (!hasFuse()) GTEST_SKIP() << fuseMissingReason();
  const fs::path real = sandbox().root() / "real";
  const fs::path alias = sandbox().root() / "alias";
  fs::create_directory(real);
  fs::create_directory(alias);
  copyImage(real / "Vault.sparsebundle");
  if (mount(real.c_str(), alias.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "cannot bind-mount here";
  service_.unlock(tessarybase::ImagePath((alias / "Vault.sparsebundle").string()), kPassword);
  writeFile(sandbox().vaults() / "Vault" / "notes.txt", "written in the vault");

  const Outcome outcome = erase(real / "Vault.sparsebundle");

  EXPECT_EQ(outcome.vaultError, VaultError::stillAttached) << outcome.otherError;
  EXPECT_TRUE(exists(real / "Vault.sparsebundle"));
  EXPECT_TRUE(isAttached(alias / "Vault.sparsebundle"));
  EXPECT_EQ(readFile(sandbox().vaults() / "Vault" / "notes.txt"), "written in the vault");
}

}  // namespace
}  // namespace tessary::test
