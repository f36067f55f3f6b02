// Creating, attaching, listing, detaching and re-keying real images on real FUSE mounts.

#include "DiskImageTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tessary::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The password most tests here create and attach with. OddPasswords supplies its own.
constexpr const char* kPassword = "Correct-Horse-41";

// Masking with perms::all keeps only the nine rwx bits, so set-id and sticky bits do not affect
// the comparisons with owner_all.
std::filesystem::perms modeOf(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
}

// The mount id the kernel gave the mount at the folder.
int mountIdAt(const std::filesystem::path& folder) {
  // The first entry whose mount point equals the folder's string wins. -1 means no such mount,
  // which the ASSERT_GT(mountId, 0) in the caller rejects.
  for (const MountEntry& entry : mountTable()) {
    if (entry.mountPoint == folder.string()) return entry.id;
  }
  return -1;
}

using ImageRoundTrip = MountingTest;

// create alone must write the bundle and its settings, but must neither mount it nor make the
// vaults folder.
TEST_F(ImageRoundTrip, CreateLeavesADetachedEncryptedBundle) {
  const std::string path = imagePath("Private.sparsebundle");

  const ToolRun run = create(path, "Private Files", kPassword);

  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  // owner_all is 0700, so the bundle and its data folder are private to the owner.
  EXPECT_EQ(modeOf(path), std::filesystem::perms::owner_all);
  EXPECT_EQ(modeOf(path + "/data"), std::filesystem::perms::owner_all);
  const ParsedPlist info(readFile(path + "/Info.plist"));
  ASSERT_TRUE(info.isValid());
  EXPECT_EQ(stringOf(child(info.root(), "volume-name")), "Private Files");
  EXPECT_EQ(stringOf(child(info.root(), "encryption")), "AES-256");
  std::uint64_t size = 0;
  plist_get_uint_val(child(info.root(), "size-gigabytes"), &size);
  // 20 is the size in gigabytes that an image made by the create helper records.
  EXPECT_EQ(size, 20U);
  // AES-256-GCM with 128-bit nonces; not AES-SIV, not XChaCha20-Poly1305.
  const std::string config = readFile(path + "/data/gocryptfs.conf");
  // GCMIV128 must be among the store's flags, and neither alternative cipher's flag may appear.
  EXPECT_THAT(config, HasSubstr("\"GCMIV128\""));
  EXPECT_THAT(config, Not(HasSubstr("AESSIV")));
  EXPECT_THAT(config, Not(HasSubstr("XChaCha")));
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(std::filesystem::exists(sandbox().vaults()));
}

TEST_F(ImageRoundTrip, AttachListDetachAndAttachAgain) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private Files", kPassword).status, 0);
  const std::filesystem::path folder = sandbox().vaults() / "Private Files";

  // runTool reads the output to its end: a daemon holding the tool's output would hang here.
  const ToolRun attached = attach(path, kPassword);

  ASSERT_EQ(attached.status, 0) << attached.errors;
  // The device name is built from the kernel mount id. An id of 42 gives /dev/disk42 for the image
  // and /dev/disk42s1 for its volume.
  const int mountId = mountIdAt(folder);
  ASSERT_GT(mountId, 0);
  const std::string device = "/dev/disk" + std::to_string(mountId);
  // Entity 0 is the image's device. Entity 1 is the volume, the one that carries the mount point.
  const ParsedPlist answer(attached.output);
  const plist_t entities = child(answer.root(), "system-entities");
  EXPECT_EQ(stringOf(child(child(entities, 0U), "dev-entry")), device);
  EXPECT_EQ(stringOf(child(child(entities, 1U), "dev-entry")), device + "s1");
  EXPECT_EQ(stringOf(child(child(entities, 1U), "mount-point")), folder.string());
  // The listing must agree with attach's answer on every field.
  const std::vector<ListedImage> images = listed();
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].imagePath, path);
  EXPECT_EQ(images[0].device, device);
  EXPECT_EQ(images[0].volumeDevice, device + "s1");
  EXPECT_EQ(images[0].mountPoint, folder.string());
  // Both the vaults folder and the mount folder are owner-only.
  EXPECT_EQ(modeOf(sandbox().vaults()), std::filesystem::perms::owner_all);
  EXPECT_EQ(modeOf(folder), std::filesystem::perms::owner_all);
  // Written through the mount, so the final reattach can show that the data lived in the image.
  writeFile(folder / "notes.txt", "remember the milk");

  const ToolRun detached = detach(device);

  ASSERT_EQ(detached.status, 0) << detached.errors;
  EXPECT_TRUE(sandbox().mounts().empty());
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the empty mount folder stays behind";
  EXPECT_TRUE(listed().empty());
  // The name is free again after the detach, so reattaching uses the same folder.
  ASSERT_EQ(attach(path, kPassword).status, 0);
  EXPECT_EQ(readFile(folder / "notes.txt"), "remember the milk");
}

TEST_F(ImageRoundTrip, GocryptfsMountsInASessionOfItsOwn) {
  // A caller that ends the tool's process group, at a time limit for one, must never take the
  // daemon serving a vault with it.
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);
  // A wrapper named gocryptfs goes first on PATH. It records its pid and field 6 of /proc/$$/stat,
  // the session id. It then strips its own folder from PATH with ${PATH#*:} and execs the real
  // gocryptfs, which keeps the same pid.
  const std::filesystem::path programs = sandbox().root() / "programs";
  const std::filesystem::path record = sandbox().root() / "session";
  std::filesystem::create_directory(programs);
  writeFile(programs / "gocryptfs", "#!/bin/sh\necho $$ $(cut -d' ' -f6 /proc/$$/stat) > '" + record.string() +
                                        "'\nPATH=${PATH#*:} exec gocryptfs \"$@\"\n");
  // Makes the wrapper executable.
  std::filesystem::permissions(programs / "gocryptfs", std::filesystem::perms::owner_all);

  // The third argument sets PATH for this one run of the tool.
  const ToolRun attached = runTool({"attach", path, "-stdinpass", "-nobrowse", "-noautoopen", "-plist"},
                                   passwordInput(kPassword), {{"PATH", programs.string() + ":" + std::getenv("PATH")}});

  ASSERT_EQ(attached.status, 0) << attached.errors;
  std::istringstream recorded(readFile(record));
  pid_t process = 0;
  pid_t session = -1;
  recorded >> process >> session;
  // A session id equal to the pid means the process leads a session of its own, as setsid makes
  // it.
  EXPECT_EQ(session, process);
  EXPECT_EQ(sandbox().mounts().size(), 1U);
}

TEST_F(ImageRoundTrip, DetachAcceptsTheVolumeDeviceToo) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);
  ASSERT_EQ(attach(path, kPassword).status, 0);
  const auto image = listedImage(path);
  ASSERT_TRUE(image);

  // The volume device, ending in s1, must detach the image just as the image device does.
  const ToolRun run = detach(image->volumeDevice);

  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(listedImage(path));
}

TEST_F(ImageRoundTrip, AttachingAnAttachedImageChangesNothing) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);
  ASSERT_EQ(attach(path, kPassword).status, 0);
  const auto before = listedImage(path);

  // A second attach of a mounted image succeeds without checking the password and without mounting
  // again.
  const ToolRun again = attach(path, "not the password");

  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(sandbox().mounts().size(), 1U);
  const auto after = listedImage(path);
  ASSERT_TRUE(before && after);
  // Device and mount point stay those of the first attach.
  EXPECT_EQ(after->device, before->device);
  EXPECT_EQ(after->mountPoint, before->mountPoint);
}

TEST_F(ImageRoundTrip, TwoAttachesAtOnceMountTheImageOnce) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);

  ToolRun first;
  // first is written in the thread and read only after join.
  std::thread other([&] { first = attach(path, kPassword); });
  const ToolRun second = attach(path, kPassword);
  other.join();

  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_EQ(sandbox().mounts().size(), 1U);
  EXPECT_EQ(listed().size(), 1U);
}

TEST_F(ImageRoundTrip, AttachThroughASymbolicLinkListsTheImageItself) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);
  const std::filesystem::path link = sandbox().root() / "Shortcut.sparsebundle";
  // A directory link to the bundle is attached in the bundle's place.
  std::filesystem::create_directory_symlink(path, link);

  ASSERT_EQ(attach(link.string(), kPassword).status, 0);

  const std::vector<ListedImage> images = listed();
  ASSERT_EQ(images.size(), 1U);
  // The listing shows the link's target, not the link.
  EXPECT_EQ(images[0].imagePath, path);
  // Attaching by the real path is then recognised as the same image.
  EXPECT_EQ(attach(path, kPassword).status, 0);
  EXPECT_EQ(sandbox().mounts().size(), 1U) << "the same image was mounted twice";
}

TEST_F(ImageRoundTrip, AWrongPasswordAttachesNothingAndLeavesNoFolder) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);

  const ToolRun run = attach(path, "Wrong-Horse-41");

  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  // The wrong password must not appear in the error line.
  EXPECT_THAT(run.errors, Not(HasSubstr("Wrong-Horse")));
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(sandbox().mounts().empty());
  EXPECT_TRUE(listed().empty());
  // vaults() must exist here, or is_empty would throw, and it must hold no folder left from the
  // attempt.
  EXPECT_TRUE(std::filesystem::is_empty(sandbox().vaults()));
}

TEST_F(ImageRoundTrip, DetachOfSomethingNotAttachedFails) {
  // The first entry of the mount table is a system mount, not an image, yet its id fits the device
  // form.
  const ToolRun run = detach("/dev/disk" + std::to_string(mountTable().front().id));
  EXPECT_NE(run.status, 0) << "a mount that is not an image was detached";
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
}

TEST_F(ImageRoundTrip, ChangePasswordRekeysADetachedImage) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);

  const ToolRun changed = changePassword(path, kPassword, "Battery-Staple-7");

  ASSERT_EQ(changed.status, 0) << changed.errors;
  // A wrong password has an exit status of its own, for the attach and the change alike.
  constexpr int kWrongPasswordStatus = 2;
  // The old password is now refused with the wrong-password status, and the attempt mounts
  // nothing.
  EXPECT_EQ(attach(path, kPassword).status, kWrongPasswordStatus) << "the old password still opens the image";
  EXPECT_TRUE(sandbox().mounts().empty());
  // A change asked for with the old password is refused the same way, so the new password stays in
  // force.
  EXPECT_EQ(changePassword(path, kPassword, "Third-Password-9").status, kWrongPasswordStatus);
  ASSERT_EQ(attach(path, "Battery-Staple-7").status, 0) << "the new password does not open the image";
}

TEST_F(ImageRoundTrip, ChangePasswordRefusesAnAttachedImageAndBadInput) {
  const std::string path = imagePath("Private.sparsebundle");
  ASSERT_EQ(create(path, "Private", kPassword).status, 0);
  // All four inputs are refused: only one password, a new password with a line feed, one with a
  // carriage return, and an empty new password.
  const std::vector<std::string> arguments{"chpass", path, "-oldstdinpass", "-newstdinpass"};

  for (const std::string& input :
       {passwordInput(kPassword), passwordInput(kPassword) + passwordInput("Two\nLines"),
        passwordInput(kPassword) + passwordInput("Carriage\rReturn"), passwordInput(kPassword) + passwordInput("")}) {
    const ToolRun run = runTool(arguments, input);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  }
  // Once the image is attached, even a well-formed change is refused and the mount stays in place.
  ASSERT_EQ(attach(path, kPassword).status, 0);
  const ToolRun whileAttached = changePassword(path, kPassword, "Battery-Staple-7");
  EXPECT_NE(whileAttached.status, 0);
  EXPECT_TRUE(isOneLine(whileAttached.errors)) << whileAttached.errors;
  EXPECT_EQ(sandbox().mounts().size(), 1U);
  const auto image = listedImage(path);
  ASSERT_TRUE(image);
  ASSERT_EQ(detach(image->device).status, 0);
  // After the detach, the original password still opens the image.
  EXPECT_EQ(attach(path, kPassword).status, 0) << "a refused change altered the password";
}

// Passwords that gocryptfs must receive byte for byte.
struct PasswordCase {
  const char* name;
  std::string password;
  // A value close to password that must not open the image.
  std::string nearMiss;
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class OddPasswords : public MountingTest, public testing::WithParamInterface<PasswordCase> {};

TEST_P(OddPasswords, OpenWithThemselvesAndNotWithANearMiss) {
  const std::string path = imagePath("Vault.sparsebundle");
  ASSERT_EQ(create(path, "Vault", GetParam().password).status, 0);

  // The near miss is tried first. Had it opened the image, the next attach would also report
  // success on that existing mount.
  EXPECT_NE(attach(path, GetParam().nearMiss).status, 0);
  const ToolRun run = attach(path, GetParam().password);
  EXPECT_EQ(run.status, 0) << run.errors;
}

// Each near miss is what a careless pass would make of the password: spaces trimmed, the emoji
// dropped, the doubled backslash halved, one byte cut from the 1024-byte Longest, or $HOME
// expanded to nothing.
INSTANTIATE_TEST_SUITE_P(Intact, OddPasswords,
                         testing::Values(PasswordCase{"SurroundingSpaces", "  spaced out  ", "spaced out"},
                                         PasswordCase{"NonAscii", "日本語のパスワード🔑", "日本語のパスワード"},
                                         PasswordCase{"TabsAndBackslashes", "a\tb\\c\\\\d", "a\tb\\c\\d"},
                                         PasswordCase{"Longest", std::string(1024, 'k'), std::string(1023, 'k')},
                                         PasswordCase{"Quotes", "'\"$HOME`x`", "'\"`x`"}));

// Image paths with everything a path may hold. The kernel writes a comma in a mount's source as
// "_", and escapes space, tab, line feed and backslash, so the listing must not read them back
// from there unaided.
struct PathCase {
  const char* name;
  std::string folder;
  std::string bundle;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class OddImagePaths : public MountingTest, public testing::WithParamInterface<PathCase> {};

TEST_P(OddImagePaths, ListAndDetachUnderTheirExactPath) {
  // The folder with the odd name is made first, and the bundle name is joined below it.
  const std::filesystem::path folder = sandbox().root() / GetParam().folder;
  std::filesystem::create_directories(folder);
  const std::string path = (folder / GetParam().bundle).string();
  ASSERT_EQ(create(path, "Vault", kPassword).status, 0);

  ASSERT_EQ(attach(path, kPassword).status, 0);

  const std::vector<ListedImage> images = listed();
  ASSERT_EQ(images.size(), 1U);
  // The listed path must be the exact string that was given to create.
  EXPECT_EQ(images[0].imagePath, path);
  EXPECT_EQ(isEncrypted(path).status, 0);
  // Detached by the device the listing reported.
  const ToolRun detached = detach(images[0].device);
  EXPECT_EQ(detached.status, 0) << detached.errors;
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(sandbox().mounts().empty());
}

// \\040 is a literal backslash followed by 040, the kernel's own escape for a space, so the
// listing must not turn it into one. The % sequences must likewise stay literal.
INSTANTIATE_TEST_SUITE_P(Exact, OddImagePaths,
                         testing::Values(PathCase{"Spaces", "My Documents", "My Vault.sparsebundle"},
                                         PathCase{"Commas", "a,b", "one, two,three.sparsebundle"},
                                         PathCase{"Quotes", "it's", "\"quoted\" 'name'.sparsebundle"},
                                         PathCase{"PercentEscapesLiterally", "100%", "a%2Cb%20c%.sparsebundle"},
                                         PathCase{"Backslashes", "back\\slash", "\\040 not a space.sparsebundle"},
                                         PathCase{"TabsAndLineFeeds", "tab\there", "line\nfeed.sparsebundle"},
                                         PathCase{"Japanese", "書類", "秘密の金庫.sparsebundle"},
                                         PathCase{"Emoji", "🗂️", "🔐 vault.sparsebundle"},
                                         PathCase{"LeadingDashAndDot", "-rf", ".hidden.sparsebundle"},
                                         PathCase{"EqualsAndHash", "key=value", "#1 = first.sparsebundle"}));

TEST_F(ImageRoundTrip, PathsThatDifferOnlyByCommaOrUnderscoreListApart) {
  // The kernel writes the comma as _, so both sources read a_b in the mount table.
  const std::string comma = imagePath("a,b.sparsebundle");
  const std::string underscore = imagePath("a_b.sparsebundle");
  ASSERT_EQ(create(comma, "Comma", kPassword).status, 0);
  ASSERT_EQ(create(underscore, "Underscore", kPassword).status, 0);

  ASSERT_EQ(attach(comma, kPassword).status, 0);
  ASSERT_EQ(attach(underscore, kPassword).status, 0);

  const auto commaImage = listedImage(comma);
  const auto underscoreImage = listedImage(underscore);
  ASSERT_TRUE(commaImage && underscoreImage);
  // The two images have different volume names, so their folders tell them apart.
  EXPECT_EQ(commaImage->mountPoint, (sandbox().vaults() / "Comma").string());
  EXPECT_EQ(underscoreImage->mountPoint, (sandbox().vaults() / "Underscore").string());
}

// Volume names become one safe folder name each.
struct VolumeNameCase {
  const char* name;
  std::string volumeName;
  std::string folderName;
};

void PrintTo(const VolumeNameCase& c, std::ostream* out) { *out << c.name; }

class VolumeNames : public MountingTest, public testing::WithParamInterface<VolumeNameCase> {};

TEST_P(VolumeNames, MountInOneSafeFolderInVaults) {
  const std::string path = imagePath("Vault.sparsebundle");
  ASSERT_EQ(create(path, GetParam().volumeName, kPassword).status, 0);

  ASSERT_EQ(attach(path, kPassword).status, 0);

  const auto image = listedImage(path);
  ASSERT_TRUE(image);
  // The folder is the expected safe name placed directly in vaults.
  EXPECT_EQ(image->mountPoint, (sandbox().vaults() / GetParam().folderName).string());
  EXPECT_EQ(std::filesystem::path(image->mountPoint).parent_path(), sandbox().vaults());
  // Checks that the table itself keeps within the 255-byte name limit.
  EXPECT_LE(GetParam().folderName.size(), 255U);
}

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  // Appends text count times. For example, repeated("金", 3) gives 金金金, and a count of 0 gives an
  // empty string.
  for (std::size_t index = 0; index < count; ++index) result += text;
  return result;
}

// Only a leading dot, slashes and control characters become _. "../../etc" gives _ for the first
// dot, keeps the second, and gives _ for each slash: _._.._etc. 金 is three UTF-8 bytes, so 85 of
// them make 255 bytes. 🔑 is four bytes, so "ab" plus 63 keys makes 254.
INSTANTIATE_TEST_SUITE_P(
    Safe, VolumeNames,
    testing::Values(VolumeNameCase{"Plain", "My Vault", "My Vault"},
                    VolumeNameCase{"Japanese", "日本語の金庫", "日本語の金庫"},
                    VolumeNameCase{"Emoji", "🔐 Secrets 👨‍👩‍👧", "🔐 Secrets 👨‍👩‍👧"},
                    VolumeNameCase{"Slashes", "Work/Private/2024", "Work_Private_2024"},
                    VolumeNameCase{"LeadingDot", ".hidden", "_hidden"}, VolumeNameCase{"Dot", ".", "_"},
                    VolumeNameCase{"DotDot", "..", "_."}, VolumeNameCase{"ParentPath", "../../etc", "_._.._etc"},
                    VolumeNameCase{"ControlCharacters", "tab\there\nand\x7f", "tab_here_and_"},
                    VolumeNameCase{"LongestJapanese", repeated("金", 85), repeated("金", 85)},
                    VolumeNameCase{"LongestEmoji", "ab" + repeated("🔑", 63), "ab" + repeated("🔑", 63)}));

TEST_F(ImageRoundTrip, TakenNamesGetTheNextFreeNumber) {
  // An empty folder named Vault and a file named Vault 3 are already there before any attach.
  std::filesystem::create_directories(sandbox().vaults() / "Vault");  // left over from a crash
  writeFile(sandbox().vaults() / "Vault 3", "someone's file");
  std::vector<std::string> paths;
  for (const char* name : {"A", "B", "C"}) {
    paths.push_back(imagePath(std::string(name) + ".sparsebundle"));
    ASSERT_EQ(create(paths.back(), "Vault", kPassword).status, 0);
    ASSERT_EQ(attach(paths.back(), kPassword).status, 0);
  }

  // The leftover empty Vault folder is reused and Vault 2 is free. Vault 3 is a file, so the third
  // image takes Vault 4.
  EXPECT_EQ(listedImage(paths[0])->mountPoint, (sandbox().vaults() / "Vault").string());
  EXPECT_EQ(listedImage(paths[1])->mountPoint, (sandbox().vaults() / "Vault 2").string());
  EXPECT_EQ(listedImage(paths[2])->mountPoint, (sandbox().vaults() / "Vault 4").string());
  for (const std::string& path : paths) ASSERT_EQ(detach(listedImage(path)->device).status, 0);
  EXPECT_EQ(readFile(sandbox().vaults() / "Vault 3"), "someone's file");
  // After all detaches, only the file Vault 3 remains, so each mount folder, the reused Vault
  // included, was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox().vaults()), {}), 1);
}

TEST_F(ImageRoundTrip, ANumberedLongNameIsCutBetweenCharacters) {
  const std::string longest = repeated("金", 85);  // 255 bytes
  const std::string first = imagePath("First.sparsebundle");
  const std::string second = imagePath("Second.sparsebundle");
  ASSERT_EQ(create(first, longest, kPassword).status, 0);
  ASSERT_EQ(create(second, longest, kPassword).status, 0);

  ASSERT_EQ(attach(first, kPassword).status, 0);
  ASSERT_EQ(attach(second, kPassword).status, 0);

  // Appending " 2" to 255 bytes would give 257, so one whole 金 of 3 bytes is dropped: 84 × 3 + 2 =
  // 254 bytes. Cutting only two bytes would split a character.
  EXPECT_EQ(listedImage(second)->mountPoint, (sandbox().vaults() / (repeated("金", 84) + " 2")).string());
}

}  // namespace
}  // namespace tessary::test
