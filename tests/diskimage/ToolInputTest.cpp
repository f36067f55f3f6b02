// What the tool refuses before it touches anything: argument lists that are not exactly the
// verbs', malformed password input, and paths that are not images.

#include "DiskImageTest.h"
#include "fixtures/OtherUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace tessary::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// Any argument equal to this marker is replaced with a path in the current test's sandbox before
// the tool runs. This lets the static table below be built before any sandbox exists.
constexpr const char* kImage = "@IMAGE@";

// Every file and folder below the root, for checking that a refused run changed nothing.
std::vector<std::filesystem::path> treeBelow(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> entries;
  // The root itself is not included. Any file or folder added, removed or renamed below it makes
  // the before and after vectors differ.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) entries.push_back(entry.path());
  return entries;
}

// One refused command line. The name labels the case in gtest output through the PrintTo below.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;  // kImage stands for an image path in the sandbox
};

// Lets gtest print a failing case as its name instead of dumping the struct's bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

// Builds a create command from the given size, type, filesystem and encryption. The volume name,
// -stdinpass and the image path stay fixed, so each table row changes one value. For example,
// createArguments("0g", "SPARSEBUNDLE", "APFS", "AES-256") differs from the command the password
// tests send only in its size.
std::vector<std::string> createArguments(const std::string& size, const std::string& type, const std::string& fs,
                                         const std::string& encryption) {
  std::vector<std::string> arguments{"create", "-size", size, "-type", type, "-fs", fs};
  // The image path comes last, after -stdinpass, as the kImage marker.
  arguments.insert(arguments.end(), {"-volname", "Vault", "-encryption", encryption, "-stdinpass", kImage});
  return arguments;
}

class ToolArguments : public DiskImageTest, public testing::WithParamInterface<ArgumentCase> {};

// Every case must give a nonzero status, a single error line, nothing on standard output and an
// unchanged sandbox tree. A valid password is always offered on input, so a refusal cannot come
// from missing input.
TEST_P(ToolArguments, AnythingButTheVerbsListsFailsWithOneLineAndChangesNothing) {
  std::vector<std::string> arguments = GetParam().arguments;
  // Swapping the marker in a copy of the case's arguments points each run at this test's own
  // sandbox.
  for (std::string& argument : arguments) {
    if (argument == kImage) argument = imagePath("Vault.sparsebundle");
  }
  // The snapshot is taken before the run. The image path does not exist yet, so a create that went
  // ahead would add it to the tree.
  const auto before = treeBelow(sandbox().root());

  const ToolRun run = runTool(arguments, passwordInput("Password1"));

  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(treeBelow(sandbox().root()), before);
}

// Verbs are matched in their exact case and option order. Sizes need a whole positive count with a
// lower-case g. Create takes only SPARSEBUNDLE, APFS and AES-256, a 1 to 255 byte UTF-8 volume
// name and a lower-case .sparsebundle suffix. Detach takes exactly one /dev/diskN or /dev/diskNs1.
// DetachUnknownDevice has a valid device form but names nothing attached.
INSTANTIATE_TEST_SUITE_P(
    Refused, ToolArguments,
    testing::Values(
        ArgumentCase{"NoVerb", {}}, ArgumentCase{"UnknownVerb", {"mount", kImage}},
        ArgumentCase{"VerbInOtherCase", {"INFO", "-plist"}}, ArgumentCase{"InfoWithoutPlist", {"info"}},
        ArgumentCase{"InfoWithExtraArgument", {"info", "-plist", "-verbose"}},
        ArgumentCase{"IsEncryptedWithoutPlist", {"isencrypted", kImage}},
        ArgumentCase{"IsEncryptedOptionFirst", {"isencrypted", "-plist", kImage}},
        ArgumentCase{"CreateSizeZero", createArguments("0g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeWithoutUnit", createArguments("20", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeUpperCaseUnit", createArguments("20G", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeOtherUnit", createArguments("20m", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeNegative", createArguments("-1g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeSigned", createArguments("+1g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeFraction", createArguments("1.5g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeOverflowing",
                     createArguments("99999999999999999999999g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateSizeOverMaximum", createArguments("1048577g", "SPARSEBUNDLE", "APFS", "AES-256")},
        ArgumentCase{"CreateOtherType", createArguments("20g", "UDIF", "APFS", "AES-256")},
        ArgumentCase{"CreateOtherFilesystem", createArguments("20g", "SPARSEBUNDLE", "HFS+", "AES-256")},
        ArgumentCase{"CreateOtherEncryption", createArguments("20g", "SPARSEBUNDLE", "APFS", "AES-128")},
        ArgumentCase{"CreateWithoutStdinpass",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Vault",
                      "-encryption", "AES-256", kImage}},
        ArgumentCase{"CreateEmptyVolumeName",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "", "-encryption",
                      "AES-256", "-stdinpass", kImage}},
        ArgumentCase{"CreateVolumeNameOver255Bytes",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname",
                      std::string(256, 'v'), "-encryption", "AES-256", "-stdinpass", kImage}},
        ArgumentCase{"CreateVolumeNameNotUtf8",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Va\xffult",
                      "-encryption", "AES-256", "-stdinpass", kImage}},
        ArgumentCase{"CreatePathWithoutSuffix",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Vault",
                      "-encryption", "AES-256", "-stdinpass", "/tmp/Vault.dmg"}},
        ArgumentCase{"CreateSuffixInOtherCase",
                     {"create", "-size", "20g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Vault",
                      "-encryption", "AES-256", "-stdinpass", "/tmp/Vault.SparseBundle"}},
        ArgumentCase{"AttachWithoutPlist", {"attach", kImage, "-stdinpass", "-nobrowse", "-noautoopen"}},
        ArgumentCase{"AttachOptionsReordered", {"attach", kImage, "-nobrowse", "-stdinpass", "-noautoopen", "-plist"}},
        ArgumentCase{"DetachWithoutDevice", {"detach"}},
        ArgumentCase{"DetachTwoDevices", {"detach", "/dev/disk1", "/dev/disk2"}},
        ArgumentCase{"DetachForced", {"detach", "/dev/disk1", "-force"}},
        ArgumentCase{"DetachRawDevice", {"detach", "/dev/rdisk1"}},
        ArgumentCase{"DetachNoNumber", {"detach", "/dev/disk"}},
        ArgumentCase{"DetachOtherSlice", {"detach", "/dev/disk1s2"}},
        ArgumentCase{"DetachSignedNumber", {"detach", "/dev/disk+1"}},
        ArgumentCase{"DetachUnknownDevice", {"detach", "/dev/disk999999"}},
        ArgumentCase{"ChpassOptionsSwapped", {"chpass", kImage, "-newstdinpass", "-oldstdinpass"}}));

// One input for create's standard input. It holds raw bytes, so inputs with zero bytes inside are
// built with the length-taking string constructor.
struct InputCase {
  const char* name;
  std::string input;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class PasswordInput : public DiskImageTest, public testing::WithParamInterface<InputCase> {};

// gocryptfs reads a password up to its first line break, so one holding CR or LF could not reach
// it intact: it is refused, like any input that is not exactly one password and a zero byte.
TEST_P(PasswordInput, CreateRefusesAnythingButOnePasswordEndedByAZeroByte) {
  // This path must never appear, because every input in the table is refused before anything is
  // written.
  const std::string path = imagePath("Vault.sparsebundle");

  // The input goes to the tool as it stands, not through passwordInput, so each case controls
  // every byte, including whether a final zero byte is there.
  const ToolRun run = runTool({"create", "-size", "1g", "-type", "SPARSEBUNDLE", "-fs", "APFS", "-volname", "Vault",
                               "-encryption", "AES-256", "-stdinpass", path},
                              GetParam().input);

  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  // Qx7 and Zz9 are the password fragments used in the table. Neither may be echoed in the error
  // line.
  EXPECT_THAT(run.errors, Not(HasSubstr("Qx7")));
  EXPECT_THAT(run.errors, Not(HasSubstr("Zz9")));
  // symlink_status is used instead of following the path, so even a link left at the path counts
  // as something made.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
}

// The explicit lengths keep the zero bytes. std::string("Qx7\nZz9\0", 8) holds all eight bytes,
// while building it from the pointer alone would stop at the first zero. Over1024Bytes is 1025
// password bytes plus a zero, one past the 1024-byte password that the OddPasswords Longest case
// opens with.
INSTANTIATE_TEST_SUITE_P(Refused, PasswordInput,
                         testing::Values(InputCase{"Nothing", ""}, InputCase{"EmptyPassword", std::string(1, '\0')},
                                         InputCase{"NoZeroByte", "Qx7secret"},
                                         InputCase{"LineFeedInside", std::string("Qx7\nZz9\0", 8)},
                                         InputCase{"CarriageReturnInside", std::string("Qx7\rZz9\0", 8)},
                                         InputCase{"TrailingLineFeed", std::string("Qx7Zz9\n\0", 8)},
                                         InputCase{"OnlyLineBreaks", std::string("\r\n\0", 3)},
                                         InputCase{"TwoPasswords", std::string("Qx7\0Zz9\0", 8)},
                                         InputCase{"BytesAfterTheZero", std::string("Qx7\0Zz9", 7)},
                                         InputCase{"Over1024Bytes", std::string(1025, 'Q') + std::string(1, '\0')}));

// Three kinds of taken path: a folder with content, a plain file, and a link to a path that does
// not exist.
TEST_F(DiskImageTest, CreateRefusesAnExistingPathAndLeavesItAlone) {
  const std::filesystem::path folder = sandbox().root() / "Folder.sparsebundle";
  std::filesystem::create_directory(folder);
  writeFile(folder / "keep.txt", "kept");
  const std::filesystem::path file = sandbox().root() / "File.sparsebundle";
  writeFile(file, "a file");
  const std::filesystem::path link = sandbox().root() / "Dangling.sparsebundle";
  // The link target is never made, so only a create that followed the link would bring it into
  // being.
  std::filesystem::create_symlink(sandbox().root() / "nowhere", link);

  // Each path gets its own create run, and all three must fail with one error line.
  for (const auto& path : {folder, file, link}) {
    const ToolRun run = create(path.string(), "Vault", "Password1");
    EXPECT_NE(run.status, 0) << path;
    EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  }
  EXPECT_EQ(readFile(folder / "keep.txt"), "kept");
  EXPECT_EQ(readFile(file), "a file");
  // Shows that create did not follow the dangling link and make its target.
  EXPECT_FALSE(std::filesystem::exists(sandbox().root() / "nowhere"));
  // The folder still holds only keep.txt, so nothing was added beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// A half-made image is removed by name, so no image is made where another user could swap that
// name for another of the user's folders.
TEST_F(DiskImageTest, CreateOnlyWhereNoOtherUserCanRenameTheImage) {
  // One folder setup: its mode, its owner, and whether create should succeed inside it.
  struct Row {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool made;
  };
  const uid_t user = geteuid();
  // Accepted: owner-only folders, folders only readable by others, and the world-writable folder
  // with the sticky bit (01777), where others cannot rename entries they do not own. Refused:
  // folders writable by group or everyone without that bit, and folders owned by kOtherUser.
  const Row rows[] = {
      {"private", 0700, user, true},    {"readable", 0755, user, true}, {"sticky", 01777, user, true},
      {"everyones", 0777, user, false}, {"groups", 0770, user, false},  {"anothers", 0755, kOtherUser, false},
  };
  for (const Row& row : rows) {
    // Rows owned by kOtherUser need the power to hand a folder to another user. Without it they
    // are skipped, not failed.
    if (row.owner != user && !canGiveAway()) continue;
    const std::filesystem::path folder = sandbox().root() / row.name;
    makeFolder(folder, row.mode, row.owner);

    const ToolRun run = create((folder / "Vault.sparsebundle").string(), "Vault", "Password1");

    // Compares success with the row's expectation both ways, so an accepted folder that fails is
    // reported as well as a refused one that succeeds.
    EXPECT_EQ(run.status == 0, row.made) << row.name << ": " << run.errors;
    if (!row.made) {
      // A refusal must give this reason in its single error line.
      EXPECT_THAT(run.errors, HasSubstr("another user can change")) << row.name;
      EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
      // A refused create leaves nothing in the folder, not even a partial bundle.
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << row.name;
    }
  }
}

TEST_F(DiskImageTest, CreateInAMissingFolderFails) {
  const ToolRun run = create(imagePath("missing/Vault.sparsebundle"), "Vault", "Password1");
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
  // The missing parent folder is not created on the way.
  EXPECT_FALSE(std::filesystem::exists(sandbox().root() / "missing"));
}

// What a damaged or foreign folder looks like; each is made from a copy of a real image.
struct NotAnImageCase {
  const char* name;
  // Turns a fresh copy of the original image into the case's broken form, in place.
  void (*damage)(const std::filesystem::path& image);
};

void PrintTo(const NotAnImageCase& c, std::ostream* out) { *out << c.name; }

// Replaces only the first occurrence of from. If from is absent, the ASSERT returns from this
// helper and marks the test failed.
void replaceInFile(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::string text = readFile(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  // Owner write permission is added first, so the rewrite works even if the copied file is
  // read-only.
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  writeFile(file, text);
}

// Swaps a file for a named pipe with no writer, so opening it for reading would wait indefinitely.
void replaceWithFifo(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file;
}

// The parameterised cases and the TEST_F cases below share one image made once per suite. Each
// parameterised case damages its own copy.
class NotAnImage : public DiskImageTest, public testing::WithParamInterface<NotAnImageCase> {
protected:
  // One real image for the whole table: gocryptfs spends a second of key stretching per store.
  static void SetUpTestSuite() {
    // The suite's sandbox is held by a raw pointer, apart from each test's sandbox(), and lives
    // until TearDownTestSuite deletes it.
    original_ = new Sandbox;
    const ToolRun run = create((original_->root() / "Original.sparsebundle").string(), "Original", "Password1");
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  static void TearDownTestSuite() {
    delete original_;
    original_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, while original_ is set.
  static std::filesystem::path original() { return original_->root() / "Original.sparsebundle"; }

private:
  static inline Sandbox* original_ = nullptr;
};

TEST_P(NotAnImage, IsEncryptedAttachAndChpassFailWithOneLine) {
  const std::filesystem::path copy = sandbox().root() / "Copy.sparsebundle";
  // Copied into this test's own sandbox, so the damage never reaches the shared original.
  std::filesystem::copy(original(), copy, std::filesystem::copy_options::recursive);
  GetParam().damage(copy);

  // The three runs execute in order (isEncrypted, attach, then chpass) on the same damaged copy
  // before the loop checks any of them.
  for (const ToolRun& run : {isEncrypted(copy.string()), attach(copy.string(), "Password1"),
                             changePassword(copy.string(), "Password1", "Password2")}) {
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(isOneLine(run.errors)) << run.errors;
    EXPECT_EQ(run.output, "");
  }
  // No run may leave a mount behind, not even a failing attach.
  EXPECT_TRUE(sandbox().mounts().empty());
}

// Missing, RegularFile and EmptyFolder replace the whole bundle. Every other case damages one
// piece of an otherwise valid copy.
INSTANTIATE_TEST_SUITE_P(
    Refused, NotAnImage,
    testing::Values(
        NotAnImageCase{"Missing", [](const std::filesystem::path& image) { std::filesystem::remove_all(image); }},
        NotAnImageCase{"RegularFile",
                       [](const std::filesystem::path& image) {
                         std::filesystem::remove_all(image);
                         // The same path, now a plain file instead of a folder.
                         writeFile(image, "not a folder");
                       }},
        NotAnImageCase{"EmptyFolder",
                       [](const std::filesystem::path& image) {
                         std::filesystem::remove_all(image);
                         std::filesystem::create_directory(image);
                       }},
        NotAnImageCase{"NoInfoPlist",
                       [](const std::filesystem::path& image) { std::filesystem::remove(image / "Info.plist"); }},
        NotAnImageCase{"InfoPlistNotAPropertyList",
                       [](const std::filesystem::path& image) { writeFile(image / "Info.plist", "<plist>garbage"); }},
        NotAnImageCase{"OtherFormatVersion",
                       [](const std::filesystem::path& image) {
                         // Changes the first integer 1 in Info.plist to 2. replaceInFile asserts
                         // that the text is there.
                         replaceInFile(image / "Info.plist", "<integer>1</integer>", "<integer>2</integer>");
                       }},
        NotAnImageCase{
            "NotEncrypted",
            [](const std::filesystem::path& image) { replaceInFile(image / "Info.plist", "AES-256", "none"); }},
        NotAnImageCase{
            "NoStore",
            [](const std::filesystem::path& image) { std::filesystem::remove(image / "data" / "gocryptfs.conf"); }},
        // Nothing in an image may stall the tool or lead it out of the image.
        NotAnImageCase{"InfoPlistIsAFifo",
                       [](const std::filesystem::path& image) { replaceWithFifo(image / "Info.plist"); }},
        NotAnImageCase{"InfoPlistLinksToAFifo",
                       [](const std::filesystem::path& image) {
                         // The pipe sits inside the image and the link is relative, so the link
                         // stays inside the image and only the file type is wrong.
                         replaceWithFifo(image / "pipe");
                         std::filesystem::remove(image / "Info.plist");
                         std::filesystem::create_symlink("pipe", image / "Info.plist");
                       }},
        NotAnImageCase{"InfoPlistLinksToARealOne",
                       [](const std::filesystem::path& image) {
                         // Even a link to a valid plist in the same folder must be refused.
                         std::filesystem::rename(image / "Info.plist", image / "Real.plist");
                         std::filesystem::create_symlink("Real.plist", image / "Info.plist");
                       }},
        NotAnImageCase{"InfoPlistIsHuge",
                       [](const std::filesystem::path& image) {
                         // Grows the file to 1 << 30 = 1073741824 bytes, zero-filled past its real
                         // content.
                         std::filesystem::resize_file(image / "Info.plist", std::uintmax_t{1} << 30);
                       }},
        NotAnImageCase{"InfoPlistIsAFolder",
                       [](const std::filesystem::path& image) {
                         // The same name, now a folder.
                         std::filesystem::remove(image / "Info.plist");
                         std::filesystem::create_directory(image / "Info.plist");
                       }},
        NotAnImageCase{"StoreConfigurationIsAFifo",
                       [](const std::filesystem::path& image) { replaceWithFifo(image / "data" / "gocryptfs.conf"); }},
        NotAnImageCase{"StoreIsALink", [](const std::filesystem::path& image) {
                         // data becomes a relative directory link to the real store, which is
                         // still inside the copy.
                         std::filesystem::rename(image / "data", image / "store");
                         std::filesystem::create_directory_symlink("store", image / "data");
                       }}));

// Runs as TEST_F on the same fixture, so it reads the shared original directly, without copying
// it.
TEST_F(NotAnImage, IsEncryptedReportsARealImageAsEncrypted) {
  const ToolRun run = isEncrypted(original().string());
  ASSERT_EQ(run.status, 0) << run.errors;
  const ParsedPlist plist(run.output);
  const plist_t encrypted = child(plist.root(), "encrypted");
  ASSERT_NE(encrypted, nullptr) << run.output;
  // The type is checked before the value, so a string or integer answer fails here instead of
  // being read as a boolean.
  ASSERT_EQ(plist_get_node_type(encrypted), PLIST_BOOLEAN);
  EXPECT_TRUE(plist_bool_val_is_true(encrypted));
  // The name given at create in SetUpTestSuite comes back unchanged.
  EXPECT_EQ(stringOf(child(plist.root(), "volume-name")), "Original");
}

TEST_F(NotAnImage, IsEncryptedLeavesOutAVolumeNameThatIsNotText) {
  const std::filesystem::path copy = sandbox().root() / "Copy.sparsebundle";
  std::filesystem::copy(original(), copy, std::filesystem::copy_options::recursive);
  // Puts the bytes 0xff and 0xfe, which never occur in valid UTF-8, inside the stored volume name.
  replaceInFile(copy / "Info.plist", "<string>Original</string>", "<string>Orig\xff\xfeinal</string>");
  const ToolRun run = isEncrypted(copy.string());
  ASSERT_EQ(run.status, 0) << run.errors;
  const ParsedPlist plist(run.output);
  EXPECT_NE(child(plist.root(), "encrypted"), nullptr) << run.output;
  // The run still succeeds and still reports encrypted, but leaves the name out instead of passing
  // on invalid text.
  EXPECT_EQ(child(plist.root(), "volume-name"), nullptr) << run.output;
}

}  // namespace
}  // namespace tessary::test
