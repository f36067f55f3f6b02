/*
 * Checks VaultService against a ScriptedRunner. Each test queues the tool's replies, calls one
 * operation, then compares the recorded argument lists, input bytes and time limits with what the
 * service should have sent. Replies are property lists built by plist, listing and encrypted. The
 * fixture gives each test a fresh folder, an image path inside it and a service that shares the
 * runner, so scripts and records pile up across the loop iterations of one test. Errors are
 * compared as VaultError values, and the zeroing suite watches the password buffer for every
 * outcome of each password-carrying operation.
 */
#include "LockCore/VaultService.h"

#include "AttachmentOf.h"
#include "LockCore/VaultError.h"
#include "ScriptedRunner.h"
#include "TessaryBase/PropertyListError.h"
#include "fixtures/FreedBlockWatch.h"
#include "fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <system_error>
#include <type_traits>

namespace lockcore {
// Being in namespace lockcore lets gtest find this by argument-dependent lookup when it prints a
// mismatched VaultError.
void PrintTo(const VaultError& error, std::ostream* out) {
  *out << "VaultError(" << error.code() << ", status " << error.status() << ")";
}
}  // namespace lockcore

namespace {

using lockcore::Attachment;
using lockcore::CurrentPassword;
using lockcore::NewPassword;
using lockcore::PasswordKind;
using lockcore::VaultError;
using lockcore::VaultService;
using tessary::test::attachmentOf;
using tessary::test::FreedBlockWatch;
using tessary::test::ScriptedRunner;
using tessary::test::TemporaryFolder;
using tessarybase::ImagePath;
using Arguments = std::vector<std::string>;

// Only passed through to the runner; nothing runs a file at this path.
const std::string kTool = "/opt/tessary/bin/tessary-diskimage";

// Neither the two passwords of a change nor an image path and a plain string can be mixed up.
static_assert(!std::is_invocable_v<decltype(&VaultService::changePassword), const VaultService&, ImagePath, NewPassword,
                                   CurrentPassword, PasswordKind>);
// The swapped order of the two passwords must not compile, and lock must not take a plain string.
// The next check confirms the right order still compiles, so these negative checks cannot pass
// merely because a signature changed.
static_assert(!std::is_invocable_v<decltype(&VaultService::lock), const VaultService&, std::string>);
static_assert(std::is_invocable_v<decltype(&VaultService::changePassword), const VaultService&, ImagePath,
                                  CurrentPassword, NewPassword, PasswordKind>);

// The body is inserted without escaping, so every body passed in must already be valid markup.
std::string plist(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + body + "</plist>";
}

// The tool's "info -plist" answer: one image per entry, each with its devices.
std::string listing(const std::vector<std::pair<std::string, std::vector<std::string>>>& images) {
  // For example, listing({{"/a", {"/dev/disk4"}}}) gives one images entry with image-path /a and a
  // single dev-entry /dev/disk4.
  std::string body = "<dict><key>images</key><array>";
  for (const auto& [path, devices] : images) {
    body += "<dict><key>image-path</key><string>" + path + "</string><key>system-entities</key><array>";
    for (const std::string& device : devices)
      body += "<dict><key>dev-entry</key><string>" + device + "</string></dict>";
    body += "</array></dict>";
  }
  return plist(body + "</array></dict>");
}

std::string encrypted(bool value) {
  return plist(std::string("<dict><key>encrypted</key>") + (value ? "<true/>" : "<false/>") + "</dict>");
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The VaultError an operation threw, or nullopt when it threw nothing.
std::optional<VaultError> vaultErrorOf(const std::function<void()>& operation) {
  // Only VaultError is caught; any other exception escapes and fails the test on its own.
  try {
    operation();
  } catch (const VaultError& error) {
    return error;
  }
  return std::nullopt;
}

class VaultServiceTest : public testing::Test {
protected:
  Arguments info() const { return {"info", "-plist"}; }
  Arguments isEncrypted() const { return {"isencrypted", image, "-plist"}; }
  Arguments attach() const { return {"attach", image, "-stdinpass", "-nobrowse", "-noautoopen", "-plist"}; }
  Arguments chpass() const { return {"chpass", image, "-oldstdinpass", "-newstdinpass"}; }
  // The size arrives already formatted, such as "20g" for a capacity of 20.
  Arguments createArguments(const std::string& size, const std::string& volumeName) const {
    return {"create",   "-size",    size,          "-type",   "SPARSEBUNDLE", "-fs", "APFS",
            "-volname", volumeName, "-encryption", "AES-256", "-stdinpass",   image};
  }

  // The default devices are a whole disk followed by its slice.
  std::string attachedHere(const std::vector<std::string>& devices = {"/dev/disk4", "/dev/disk4s1"}) const {
    return listing({{image, devices}});
  }
  std::string nothingAttached() const { return listing({}); }

  std::vector<Arguments> runs() const { return runner->argumentLists(); }
  // at() throws std::out_of_range when that run never happened, which fails the test.
  std::optional<std::vector<std::uint8_t>> inputOfRun(std::size_t index) const {
    return runner->runs().at(index).input;
  }

  // Members initialize in declaration order: the folder exists before image is derived from it,
  // and the runner exists before the service receives it.
  TemporaryFolder folder;
  std::string image = folder / "Diary.sparsebundle";
  std::shared_ptr<ScriptedRunner> runner = std::make_shared<ScriptedRunner>();
  VaultService service{runner, kTool};
};

TEST_F(VaultServiceTest, AttachmentsAsksTheToolAtTheGivenPath) {
  runner->answer(0,
                 listing({{image, {"/dev/disk4", "/dev/disk4s1"}}, {folder / "Other.sparsebundle", {"/dev/disk6"}}}));
  EXPECT_EQ(service.attachments(),
            (std::vector<Attachment>{attachmentOf(image, {"/dev/disk4", "/dev/disk4s1"}, {}),
                                     attachmentOf(folder / "Other.sparsebundle", {"/dev/disk6"}, {})}));
  ASSERT_EQ(runner->runs().size(), 1U);
  EXPECT_EQ(runner->runs()[0].executable, kTool);
  EXPECT_EQ(runner->runs()[0].arguments, info());
  // Listing attachments sends nothing on standard input.
  EXPECT_FALSE(runner->runs()[0].input);
}

TEST_F(VaultServiceTest, FailuresOfTheToolAndOfItsOutputArePassedOn) {
  // A nonzero status fails as failedCommand(3) even though the output would parse.
  runner->answer(3, nothingAttached());
  EXPECT_EQ(vaultErrorOf([&] { service.attachments(); }), VaultError::failedCommand(3));

  // Text that is no property list fails in the parser, and that error is passed on unchanged.
  runner->answer(0, "no property list");
  EXPECT_THROW(service.attachments(), tessarybase::PropertyListError);

  // A well-formed list whose root is not the expected dictionary gives invalidResponse.
  runner->answer(0, plist("<array/>"));
  EXPECT_EQ(vaultErrorOf([&] { service.attachments(); }), VaultError(VaultError::invalidResponse));

  // An exception from the runner reaches the caller unchanged.
  runner->fail(std::make_exception_ptr(std::system_error(ENOENT, std::system_category())));
  try {
    service.attachments();
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::error_code(ENOENT, std::system_category()));
  }
}

// Only a real boolean true counts as encrypted. A missing key, the string "true", the integer 1
// and a dictionary nested inside a root array all give notEncrypted.
TEST_F(VaultServiceTest, CheckEncryptionAcceptsOnlyTheBooleanTrue) {
  struct Case {
    const char* name;
    std::string output;
    bool encrypted;
  };
  for (const Case& c : {Case{"true", encrypted(true), true}, Case{"false", encrypted(false), false},
                        Case{"missing", plist("<dict><key>other</key><true/></dict>"), false},
                        Case{"string", plist("<dict><key>encrypted</key><string>true</string></dict>"), false},
                        Case{"integer", plist("<dict><key>encrypted</key><integer>1</integer></dict>"), false},
                        Case{"rootArray", plist("<array><dict><key>encrypted</key><true/></dict></array>"), false}}) {
    runner->answer(0, c.output);
    EXPECT_EQ(vaultErrorOf([&] { service.checkEncryption(ImagePath(image)); }),
              c.encrypted ? std::nullopt : std::optional(VaultError(VaultError::notEncrypted)))
        << c.name;
    EXPECT_EQ(runs().back(), isEncrypted());
  }
  // A nonzero status is an error even when the output says true.
  runner->answer(1, encrypted(true));
  EXPECT_EQ(vaultErrorOf([&] { service.checkEncryption(ImagePath(image)); }), VaultError::failedCommand(1));
  runner->answer(0, "");
  EXPECT_THROW(service.checkEncryption(ImagePath(image)), tessarybase::PropertyListError);
}

// A missing volume-name key, as in the older answer, gives nullopt rather than an error. A name
// exactly kMaximumVolumeNameBytes long is kept, one byte more is dropped, and so is a name that is
// empty, only white space, contains a control character or line separator, is not UTF-8 or is not
// a string.
TEST_F(VaultServiceTest, TheVolumeNameTheToolTellsIsTakenOnlyWhenItCanBeShown) {
  const auto answer = [](const std::string& name) {
    return plist("<dict><key>encrypted</key><true/><key>volume-name</key>" + name + "</dict>");
  };
  struct Case {
    const char* name;
    std::string output;
    std::optional<std::string> volumeName;
  };
  const std::string longest(VaultService::kMaximumVolumeNameBytes, 'a');
  // "\xff" is split from "ary" because a hex escape would otherwise take the following 'a' as
  // another hex digit.
  for (const Case& c : {
           Case{"an older tool's answer", encrypted(true), std::nullopt},
           Case{"Japanese", answer("<string>日記 2026</string>"), "日記 2026"},
           Case{"the longest", answer("<string>" + longest + "</string>"), longest},
           Case{"too long", answer("<string>" + longest + "b</string>"), std::nullopt},
           Case{"empty", answer("<string></string>"), std::nullopt},
           Case{"blank", answer("<string> \u3000 </string>"), std::nullopt},
           Case{"a line break", answer("<string>Diary\nevil</string>"), std::nullopt},
           Case{"a tab", answer("<string>Diary\tevil</string>"), std::nullopt},
           Case{"a line separator", answer("<string>Diary\u2028evil</string>"), std::nullopt},
           Case{"not UTF-8",
                answer("<string>Di\xff"
                       "ary</string>"),
                std::nullopt},
           Case{"not a string", answer("<integer>7</integer>"), std::nullopt},
       }) {
    runner->answer(0, c.output);
    EXPECT_EQ(service.encryptedVolumeName(ImagePath(image)), c.volumeName) << c.name;
    EXPECT_EQ(runs().back(), isEncrypted());
  }
  // A valid name does not help an image that is not encrypted: the call throws instead of
  // returning.
  runner->answer(0, plist("<dict><key>encrypted</key><false/><key>volume-name</key><string>x</string></dict>"));
  EXPECT_EQ(vaultErrorOf([&] { service.encryptedVolumeName(ImagePath(image)); }), VaultError(VaultError::notEncrypted));
}

// The password goes on standard input followed by a NUL: "Tessary1!" is 9 bytes, plus the NUL
// gives 10. The capacity 20 becomes "20g", the volume name passes as given, leading space
// included, and the follow-up encryption check sends no input.
TEST_F(VaultServiceTest, CreateRunsTheToolWithThePasswordOnItsInputThenChecksEncryption) {
  runner->answer(0).answer(0, encrypted(true));
  service.create(ImagePath(image), " Diary 日記", 20, "Tessary1!", PasswordKind::alphanumericSymbols);
  EXPECT_EQ(runs(), (std::vector<Arguments>{createArguments("20g", " Diary 日記"), isEncrypted()}));
  EXPECT_EQ(inputOfRun(0), bytes(std::string_view("Tessary1!\0", 10)));
  EXPECT_FALSE(inputOfRun(1));
}

TEST_F(VaultServiceTest, CreateAcceptsTheLimits) {
  struct Case {
    std::string volumeName;
    std::int64_t capacityGB;
    const char* size;
  };
  // These are the bounds: capacities 1 and 1024, a name of 255 ASCII bytes, and 85 three-byte
  // characters, which also make 255 bytes.
  for (const Case& c : {Case{"V", 1, "1g"}, Case{"V", 1024, "1024g"}, Case{std::string(255, 'n'), 5, "5g"},
                        Case{[] {
                               std::string name;
                               for (int i = 0; i < 85; ++i) name += "日";
                               return name;
                             }(),
                             5, "5g"}}) {
    runner->answer(0).answer(0, encrypted(true));
    service.create(ImagePath(image), c.volumeName, c.capacityGB, "1", PasswordKind::digits);
    // end()[-2] is the create run; the last run is its encryption check.
    EXPECT_EQ(runs().end()[-2], createArguments(c.size, c.volumeName));
  }
}

// Each case breaks one rule and must fail with invalidInput before the runner is called. For
// example, 255 three-byte characters make 765 bytes, "12a" has a letter the digits kind does not
// allow, and 31 digits is more than the digits kind accepts.
TEST_F(VaultServiceTest, CreateRejectsBadArgumentsBeforeAnyRun) {
  const std::string threeByteNames = [] {
    std::string name;
    for (int i = 0; i < 255; ++i) name += "日";
    return name;
  }();
  struct Case {
    const char* name;
    std::string path;
    std::string volumeName;
    std::int64_t capacityGB;
    std::string password;
  };
  const std::string path = image;
  for (const Case& c : {
           Case{"relativePath", "Diary.sparsebundle", "V", 1, "1"},
           Case{"suffixInOtherCase", folder / "Diary.SparseBundle", "V", 1, "1"},
           Case{"otherSuffix", folder / "Diary.sparseimage", "V", 1, "1"},
           Case{"nulInPath", path + std::string("\0.sparsebundle", 14), "V", 1, "1"},
           Case{"emptyName", path, "", 1, "1"},
           Case{"spacesOnly", path, "    ", 1, "1"},
           Case{"unicodeWhiteSpaceOnly", path, "\t\u3000\n\u00a0\u2028 ", 1, "1"},
           Case{"name256Bytes", path, std::string(256, 'n'), 1, "1"},
           Case{"name765Bytes", path, threeByteNames, 1, "1"},
           Case{"nulInName", path, std::string("a\0b", 3), 1, "1"},
           Case{"capacity0", path, "V", 0, "1"},
           Case{"capacity1025", path, "V", 1025, "1"},
           Case{"capacityNegative", path, "V", -20, "1"},
           Case{"emptyPassword", path, "V", 1, ""},
           Case{"passwordOutsideKind", path, "V", 1, "12a"},
           Case{"password31", path, "V", 1, std::string(31, '1')},
       }) {
    EXPECT_EQ(vaultErrorOf([&] {
                service.create(ImagePath(c.path), c.volumeName, c.capacityGB, c.password, PasswordKind::digits);
              }),
              VaultError(VaultError::invalidInput))
        << c.name;
  }
  EXPECT_TRUE(runner->runs().empty());
}

// A folder, a file and a dangling link all give alreadyExists before any run. The link counts even
// though following it finds nothing.
TEST_F(VaultServiceTest, CreateNeverRunsOverSomethingThatExists) {
  std::filesystem::create_directory(folder / "Folder.sparsebundle");
  std::ofstream(folder / "File.sparsebundle") << "x";
  std::filesystem::create_symlink(folder / "missing", folder / "Dangling.sparsebundle");
  for (const char* name : {"Folder.sparsebundle", "File.sparsebundle", "Dangling.sparsebundle"}) {
    EXPECT_EQ(vaultErrorOf([&] { service.create(ImagePath(folder / name), "V", 1, "1", PasswordKind::digits); }),
              VaultError(VaultError::alreadyExists))
        << name;
  }
  EXPECT_TRUE(runner->runs().empty());
}

TEST_F(VaultServiceTest, CreateRefusesAFolderWhereOthersCouldSwapTheImageBeforeAnyRun) {
  const std::filesystem::path shared = folder / "shared";
  const std::filesystem::path sticky = folder / "sticky";
  for (const auto& created : {shared, sticky}) std::filesystem::create_directory(created);
  // perms::all lets anyone write the folder, so any user could rename or replace the image inside
  // it.
  std::filesystem::permissions(shared, std::filesystem::perms::all);
  std::filesystem::permissions(sticky, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);

  EXPECT_EQ(
      vaultErrorOf([&] { service.create(ImagePath(shared / "V.sparsebundle"), "V", 1, "1", PasswordKind::digits); }),
      VaultError(VaultError::sharedFolder));
  EXPECT_TRUE(runner->runs().empty());

  // Only the user and the folder's owner may rename the user's own entries in a sticky folder.
  runner->answer(0).answer(0, encrypted(true));
  // The sticky folder is accepted, and create then runs the tool and its encryption check.
  service.create(ImagePath(sticky / "V.sparsebundle"), "V", 1, "1", PasswordKind::digits);
  EXPECT_EQ(runner->runs().size(), 2U);
}

// When the tool fails, no encryption check follows. When the check says false, create fails after
// 2 runs, making 3 in all.
TEST_F(VaultServiceTest, CreateFailsWithTheToolOrTheEncryptionCheck) {
  runner->answer(5);
  EXPECT_EQ(vaultErrorOf([&] { service.create(ImagePath(image), "V", 1, "1", PasswordKind::digits); }),
            VaultError::failedCommand(5));
  EXPECT_EQ(runner->runs().size(), 1U);

  runner->answer(0).answer(0, encrypted(false));
  EXPECT_EQ(vaultErrorOf([&] { service.create(ImagePath(image), "V", 1, "1", PasswordKind::digits); }),
            VaultError(VaultError::notEncrypted));
  EXPECT_EQ(runner->runs().size(), 3U);
}

// The order is: encryption check, a listing to see whether the image is attached, attach with the
// password on its input, then a listing that must show the image.
TEST_F(VaultServiceTest, UnlockAttachesThenConfirms) {
  runner->answer(0, encrypted(true)).answer(0, nothingAttached()).answer(0).answer(0, attachedHere());
  service.unlock(ImagePath(image), "pass word");
  EXPECT_EQ(runs(), (std::vector<Arguments>{isEncrypted(), info(), attach(), info()}));
  EXPECT_EQ(inputOfRun(2), bytes(std::string_view("pass word\0", 10)));
}

// Neither "sub" nor the image exists, so matching the listed path against this one cannot come
// from resolving either on disk. The encryption check gets the path as given. No attach runs, so
// even an empty password is accepted.
TEST_F(VaultServiceTest, UnlockOfAnAttachedImageRunsNoAttachAndIgnoresThePassword) {
  const std::string throughDots = folder / "sub/../Diary.sparsebundle";
  runner->answer(0, encrypted(true)).answer(0, attachedHere());
  service.unlock(ImagePath(throughDots), "");
  EXPECT_EQ(runs(), (std::vector<Arguments>{{"isencrypted", throughDots, "-plist"}, info()}));
}

TEST_F(VaultServiceTest, UnlockFailures) {
  struct Case {
    const char* name;
    std::function<void(ScriptedRunner&)> script;
    std::string password;
    VaultError error;
    std::size_t runCount;
  };
  // The password is checked only after the encryption check and the listing, so a rejected
  // password still costs 2 runs.
  const std::string attached = attachedHere();
  const std::string detached = nothingAttached();
  for (const Case& c : {
           Case{"notEncrypted", [](ScriptedRunner& r) { r.answer(0, encrypted(false)); }, "pw",
                VaultError(VaultError::notEncrypted), 1},
           Case{"emptyPassword", [&](ScriptedRunner& r) { r.answer(0, encrypted(true)).answer(0, detached); }, "",
                VaultError(VaultError::invalidInput), 2},
           Case{"nulInPassword", [&](ScriptedRunner& r) { r.answer(0, encrypted(true)).answer(0, detached); },
                std::string("a\0b", 3), VaultError(VaultError::invalidInput), 2},
           Case{"password1025Bytes", [&](ScriptedRunner& r) { r.answer(0, encrypted(true)).answer(0, detached); },
                std::string(1025, 'p'), VaultError(VaultError::invalidInput), 2},
           Case{"attachFails", [&](ScriptedRunner& r) { r.answer(0, encrypted(true)).answer(0, detached).answer(2); },
                "pw", VaultError::failedCommand(2), 3},
           Case{"attachDoesNotShow",
                [&](ScriptedRunner& r) {
                  // Attach reports success, but the listing does not show the image, which gives
                  // invalidResponse.
                  r.answer(0, encrypted(true)).answer(0, detached).answer(0).answer(0, detached);
                },
                "pw", VaultError(VaultError::invalidResponse), 4},
       }) {
    ScriptedRunner& script = *runner;
    c.script(script);
    const std::size_t before = runner->runs().size();
    EXPECT_EQ(vaultErrorOf([&] { service.unlock(ImagePath(image), c.password); }), c.error) << c.name;
    // The count of new runs shows at which step unlock stopped.
    EXPECT_EQ(runner->runs().size() - before, c.runCount) << c.name;
    // An empty script means every queued reply was consumed, so no reply is left over for the next
    // case.
    EXPECT_TRUE(runner->scriptUsedUp()) << c.name;
  }
  // 1024 bytes is accepted, one byte below the rejected 1025.
  runner->answer(0, encrypted(true)).answer(0, detached).answer(0).answer(0, attached);
  service.unlock(ImagePath(image), std::string(1024, 'p'));
}

// Each entry naming this image, including the "./" spelling, is detached by its first device only;
// Other is left alone. A final listing confirms the result, and no run gets input.
TEST_F(VaultServiceTest, LockDetachesEveryAttachmentInOrderThenVerifies) {
  runner
      ->answer(0, listing({{image, {"/dev/disk4", "/dev/disk4s1"}},
                           {folder / "Other.sparsebundle", {"/dev/disk5"}},
                           {folder / "./Diary.sparsebundle", {"/dev/disk6s1"}}}))
      .answer(0)
      .answer(0)
      .answer(0, listing({{folder / "Other.sparsebundle", {"/dev/disk5"}}}));
  service.lock(ImagePath(image));
  EXPECT_EQ(runs(), (std::vector<Arguments>{info(), {"detach", "/dev/disk4"}, {"detach", "/dev/disk6s1"}, info()}));
  for (const auto& run : runner->runs()) EXPECT_FALSE(run.input);
}

// Even with nothing to detach, the confirming listing still runs.
TEST_F(VaultServiceTest, LockOfADetachedImageOnlyAsksTwice) {
  runner->answer(0, nothingAttached()).answer(0, nothingAttached());
  service.lock(ImagePath(folder / "Missing.sparsebundle"));
  EXPECT_EQ(runs(), (std::vector<Arguments>{info(), info()}));
}

// The first failed detach ends lock: /dev/disk6 is never tried, and no confirming listing follows.
TEST_F(VaultServiceTest, LockStopsAtTheFirstFailingDetach) {
  runner->answer(0, listing({{image, {"/dev/disk4"}}, {image, {"/dev/disk6"}}})).answer(16);
  EXPECT_EQ(vaultErrorOf([&] { service.lock(ImagePath(image)); }), VaultError::failedCommand(16));
  EXPECT_EQ(runs(), (std::vector<Arguments>{info(), {"detach", "/dev/disk4"}}));
}

// A detach that reports success is not trusted: the image still shows in the confirming listing,
// which gives stillAttached.
TEST_F(VaultServiceTest, LockReportsAnImageStillAttached) {
  runner->answer(0, attachedHere()).answer(0).answer(0, attachedHere());
  EXPECT_EQ(vaultErrorOf([&] { service.lock(ImagePath(image)); }), VaultError(VaultError::stillAttached));
  EXPECT_EQ(runner->runs().size(), 3U);
}

// One listing serves all four paths. The image's two entries are detached in path order. The link
// resolves to Other, whose device is detached once even though Other is also listed. The missing
// image needs no run. Four null failures mean every path succeeded.
TEST_F(VaultServiceTest, LockAllListsOnceDetachesEachAttachmentOnceInOrderAndListsOnceMore) {
  const std::string other = folder / "Other.sparsebundle";
  const std::string link = folder / "Link.sparsebundle";
  std::filesystem::create_directory(other);
  std::filesystem::create_directory_symlink(other, link);
  runner
      ->answer(0, listing({{other, {"/dev/disk5"}}, {image, {"/dev/disk4", "/dev/disk4s1"}}, {image, {"/dev/disk6"}}}))
      .answer(0)
      .answer(0)
      .answer(0)
      .answer(0, nothingAttached());
  const std::vector<ImagePath> paths{ImagePath(image), ImagePath(folder / "Missing.sparsebundle"), ImagePath(link),
                                     ImagePath(other)};
  const lockcore::LockReport report = service.lockAll(paths);
  EXPECT_EQ(runs(), (std::vector<Arguments>{
                        info(), {"detach", "/dev/disk4"}, {"detach", "/dev/disk6"}, {"detach", "/dev/disk5"}, info()}));
  EXPECT_EQ(report.failures, std::vector<std::exception_ptr>(4));
  EXPECT_EQ(report.remaining, std::vector<Attachment>{});
}

TEST_F(VaultServiceTest, LockAllKeepsEachImagesOwnFailure) {
  const std::string other = folder / "Other.sparsebundle";
  const std::string third = folder / "Third.sparsebundle";
  // The refused image is tried again for its second record; the third one stays attached.
  runner->answer(0, listing({{image, {"/dev/disk4"}}, {other, {"/dev/disk5"}}, {third, {"/dev/disk6"}}}))
      .answer(16)
      .answer(0)
      .answer(16)
      .answer(0)
      .answer(0, listing({{image, {"/dev/disk4"}}, {third, {"/dev/disk6"}}}));
  // The image appears twice in the paths, so its refused device is tried a second time.
  const std::vector<ImagePath> paths{ImagePath(image), ImagePath(other), ImagePath(image), ImagePath(third)};
  const lockcore::LockReport report = service.lockAll(paths);
  EXPECT_EQ(runs(), (std::vector<Arguments>{info(),
                                            {"detach", "/dev/disk4"},
                                            {"detach", "/dev/disk5"},
                                            {"detach", "/dev/disk4"},
                                            {"detach", "/dev/disk6"},
                                            info()}));
  ASSERT_EQ(report.failures.size(), 4U);
  // Only a non-null failure is rethrown, so a path that succeeded gives nullopt.
  const auto errorOf = [&](std::size_t index) {
    return vaultErrorOf([&] {
      if (report.failures[index]) std::rethrow_exception(report.failures[index]);
    });
  };
  EXPECT_EQ(errorOf(0), VaultError::failedCommand(16));
  EXPECT_EQ(errorOf(1), std::nullopt);
  EXPECT_EQ(errorOf(2), VaultError::failedCommand(16));
  // The detach of /dev/disk6 reported success, yet the final listing still shows Third, so that
  // path fails as stillAttached.
  EXPECT_EQ(errorOf(3), VaultError(VaultError::stillAttached));
}

TEST_F(VaultServiceTest, LockAllWithoutAListFailsEveryImage) {
  const std::vector<ImagePath> paths{ImagePath(image), ImagePath(folder / "Other.sparsebundle")};
  // Before: nothing is detached. After: only the images not yet failed take the listing's error.
  runner->answer(3);
  // The first listing fails with status 3, so every path takes that error after a single run.
  lockcore::LockReport report = service.lockAll(paths);
  EXPECT_EQ(runs(), std::vector<Arguments>{info()});
  for (const std::exception_ptr& failure : report.failures) {
    EXPECT_EQ(vaultErrorOf([&] { std::rethrow_exception(failure); }), VaultError::failedCommand(3));
  }

  // The image fails its detach with 16. The confirming listing then fails with 3, which goes only
  // to the path that had not failed yet. remaining stays unset because no listing confirmed
  // anything.
  runner->answer(0, attachedHere()).answer(16).answer(3);
  report = service.lockAll(paths);
  EXPECT_EQ(vaultErrorOf([&] { std::rethrow_exception(report.failures[0]); }), VaultError::failedCommand(16));
  EXPECT_EQ(vaultErrorOf([&] { std::rethrow_exception(report.failures[1]); }), VaultError::failedCommand(3));
  EXPECT_FALSE(report.remaining);

  // When every image has failed already, there is nothing to confirm.
  runner->answer(0, attachedHere()).answer(16);
  // With the only path failed, lockAll skips the confirming listing and makes just the listing and
  // the detach runs.
  const std::size_t before = runs().size();
  report = service.lockAll(std::span(paths).first(1));
  EXPECT_EQ(runs().size() - before, 2U);
  EXPECT_TRUE(runner->scriptUsedUp());
  // An empty path list gives no failures. The script is already used up, so any run here would
  // fail the test.
  EXPECT_TRUE(service.lockAll({}).failures.empty());
}

// The order is: listing, detach, a listing confirming the detach, encryption check, then chpass.
// Its input is the current password and the new one, each followed by a NUL: "ab\0cd\0" is 6
// bytes.
TEST_F(VaultServiceTest, ChangePasswordDetachesChecksThenSendsBothPasswords) {
  runner->answer(0, attachedHere()).answer(0).answer(0, nothingAttached()).answer(0, encrypted(true)).answer(0);
  service.changePassword(ImagePath(image), CurrentPassword("ab"), NewPassword("cd"), PasswordKind::letters);
  EXPECT_EQ(runs(), (std::vector<Arguments>{info(), {"detach", "/dev/disk4"}, info(), isEncrypted(), chpass()}));
  EXPECT_EQ(inputOfRun(4), bytes(std::string_view("ab\0cd\0", 6)));
}

TEST_F(VaultServiceTest, EveryRunHasTheTimeLimitOfItsVerb) {
  runner->answer(0).answer(0, encrypted(true));
  service.create(ImagePath(image), "Diary", 20, "Tessary1!", PasswordKind::alphanumericSymbols);
  runner->answer(0, encrypted(true)).answer(0, nothingAttached()).answer(0).answer(0, attachedHere());
  service.unlock(ImagePath(image), "pw");
  runner->answer(0, attachedHere()).answer(0).answer(0, nothingAttached()).answer(0, encrypted(true)).answer(0);
  service.changePassword(ImagePath(image), CurrentPassword("ab"), NewPassword("cd"), PasswordKind::letters);

  for (const auto& run : runner->runs()) {
    const std::string& verb = run.arguments.front();
    // Only the two query verbs get 30 seconds; create, attach, detach and chpass get 120 seconds.
    const bool query = verb == "info" || verb == "isencrypted";
    EXPECT_EQ(run.timeLimit, query ? std::chrono::milliseconds(30'000) : std::chrono::milliseconds(120'000)) << verb;
  }
}

TEST_F(VaultServiceTest, ChangePasswordFailures) {
  struct Case {
    const char* name;
    std::string current;
    std::string newPassword;
    std::function<void(ScriptedRunner&)> script;
    VaultError error;
  };
  const std::string detached = nothingAttached();
  const std::string attached = attachedHere();
  // The cases with this empty script are rejected before any run.
  const auto none = [](ScriptedRunner&) {};
  for (const Case& c : {
           // "c1" holds a digit, which the letters kind does not allow for the new password.
           Case{"newOutsideKind", "ab", "c1", none, VaultError(VaultError::invalidInput)},
           Case{"newEmpty", "ab", "", none, VaultError(VaultError::invalidInput)},
           Case{"currentEmpty", "", "cd", none, VaultError(VaultError::invalidInput)},
           Case{"current1025", std::string(1025, 'a'), "cd", none, VaultError(VaultError::invalidInput)},
           Case{"currentWithNul", std::string("a\0b", 3), "cd", none, VaultError(VaultError::invalidInput)},
           Case{"stillAttached", "ab", "cd",
                [&](ScriptedRunner& r) { r.answer(0, attached).answer(0).answer(0, attached); },
                VaultError(VaultError::stillAttached)},
           Case{"notEncrypted", "ab", "cd",
                [&](ScriptedRunner& r) { r.answer(0, detached).answer(0, detached).answer(0, encrypted(false)); },
                VaultError(VaultError::notEncrypted)},
           Case{"wrongPassword", "ab", "cd",
                [&](ScriptedRunner& r) {
                  // Status 1 is passed on as failedCommand(1); the tool's output is not used.
                  r.answer(0, detached).answer(0, detached).answer(0, encrypted(true)).answer(1, "ignored");
                },
                VaultError::failedCommand(1)},
       }) {
    ScriptedRunner& script = *runner;
    c.script(script);
    EXPECT_EQ(vaultErrorOf([&] {
                service.changePassword(ImagePath(image), CurrentPassword(c.current), NewPassword(c.newPassword),
                                       PasswordKind::letters);
              }),
              c.error)
        << c.name;
    // Each case must consume exactly its own replies.
    EXPECT_TRUE(runner->scriptUsedUp()) << c.name;
  }
  // The current password may be anything the tool can take.
  runner->answer(0, detached).answer(0, detached).answer(0, encrypted(true)).answer(0);
  // The current password is not held to the kind: 1024 bytes outside the letters kind, at the
  // length limit, are still sent.
  service.changePassword(ImagePath(image), CurrentPassword(std::string(1024, '\xe3')), NewPassword("cd"),
                         PasswordKind::letters);
}

// The buffer handed to the runner must hold only zeros by the time its memory is released,
// whether the tool succeeded, failed or could not be run at all.
struct ZeroingCase {
  using Script = std::function<void(ScriptedRunner&, const std::string& image)>;
  const char* name;
  // Replies for the runs before the one that carries the password.
  Script untilPasswordRun;
  // In the failure outcomes, this is replaced by a status of 1 or an EPIPE exception for the
  // password run. The replies after it are never queued.
  Script passwordRunSucceeds;  // that run's answer and the ones after it
  std::function<void(const VaultService&, const std::string& image)> operation;
};

void PrintTo(const ZeroingCase& c, std::ostream* out) { *out << c.name; }

class PasswordBufferZeroing : public VaultServiceTest, public testing::WithParamInterface<ZeroingCase> {};

TEST_P(PasswordBufferZeroing, OnEveryOutcome) {
  const ZeroingCase& c = GetParam();
  for (const std::string_view outcome : {"success", "status", "throws"}) {
    SCOPED_TRACE(outcome);
    // Each outcome needs a fresh runner, and the fixture's service keeps the old one, so a new
    // service is built on the new runner.
    runner = std::make_shared<ScriptedRunner>();
    const VaultService tested(runner, kTool);
    std::optional<FreedBlockWatch> watch;
    std::vector<std::uint8_t> seen;
    // The observer copies the bytes while the run is in progress and starts watching the caller's
    // buffer at that address. The nonzero bytes in seen show a real password was there to be
    // cleared.
    runner->observeInput([&](std::span<const std::uint8_t> input) {
      seen.assign(input.begin(), input.end());
      watch.emplace(input.data(), input.size());
    });
    c.untilPasswordRun(*runner, image);
    if (outcome == "success") {
      c.passwordRunSucceeds(*runner, image);
      c.operation(tested, image);
    } else if (outcome == "status") {
      runner->answer(1);
      EXPECT_EQ(vaultErrorOf([&] { c.operation(tested, image); }), VaultError::failedCommand(1));
    } else {
      runner->fail(std::make_exception_ptr(std::system_error(EPIPE, std::system_category())));
      EXPECT_THROW(c.operation(tested, image), std::system_error);
    }
    ASSERT_TRUE(watch) << "no input was handed to the runner";
    EXPECT_TRUE(std::ranges::any_of(seen, [](std::uint8_t byte) { return byte != 0; }));
    EXPECT_TRUE(watch->freed());
    EXPECT_TRUE(watch->zeroWhenFreed());
    // An unused reply would mean the operation stopped earlier than the case expects.
    EXPECT_TRUE(runner->scriptUsedUp());
  }
}

// Create's first run already carries the password, so nothing comes before it. Unlock needs the
// encryption check and a listing first. changePassword, with nothing attached, needs two listings
// and the encryption check before chpass.
INSTANTIATE_TEST_SUITE_P(
    Operations, PasswordBufferZeroing,
    testing::Values(ZeroingCase{"create", [](ScriptedRunner&, const std::string&) {},
                                [](ScriptedRunner& r, const std::string&) { r.answer(0).answer(0, encrypted(true)); },
                                [](const VaultService& s, const std::string& image) {
                                  s.create(ImagePath(image), "V", 1, "SecretPassword1", PasswordKind::alphanumeric);
                                }},
                    ZeroingCase{"unlock",
                                [](ScriptedRunner& r, const std::string&) {
                                  r.answer(0, encrypted(true)).answer(0, listing({}));
                                },
                                [](ScriptedRunner& r, const std::string& image) {
                                  r.answer(0).answer(0, listing({{image, {"/dev/disk1"}}}));
                                },
                                [](const VaultService& s, const std::string& image) {
                                  s.unlock(ImagePath(image), "unlock-pass phrase");
                                }},
                    ZeroingCase{"changePassword",
                                [](ScriptedRunner& r, const std::string&) {
                                  r.answer(0, listing({})).answer(0, listing({})).answer(0, encrypted(true));
                                },
                                [](ScriptedRunner& r, const std::string&) { r.answer(0); },
                                [](const VaultService& s, const std::string& image) {
                                  s.changePassword(ImagePath(image), CurrentPassword("OldPassword"),
                                                   NewPassword("NewPassword"), PasswordKind::letters);
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
