/*
 * Checks that AppPasswordStore refuses to work with a password file it cannot trust, and changes
 * nothing on disk when it refuses. The file might be damaged, replaced by something other than a
 * regular file, placed in a folder another user can change, unreadable, or cut short while being
 * written. The DamagedPasswordFile fixture encodes one valid digits record per suite, and derives
 * each damaged variant from it by a single change to its JSON. checkUnusable is the shared judge.
 * It snapshots the watched tree, expects kind, verify and both forms of set to report unavailable,
 * and then compares the tree. Further tests check the error message, a permission-denied file read
 * as an unprivileged child process, and a write cut short by a file size limit.
 */
#include "LockCore/AppPasswordStore.h"
#include "LockCore/PasswordError.h"

#include "FileFixtures.h"
#include "TestDoubles.h"
#include "fixtures/OtherUser.h"

#include <gtest/gtest.h>

#include <tuple>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using lockcore::AppPasswordStore;
using lockcore::CurrentPassword;
using lockcore::Json;
using lockcore::NewPassword;
using lockcore::PasswordKind;
using lockcore::PasswordRecord;
using tessary::test::canGiveAway;
using tessary::test::FileSizeLimit;
using tessary::test::kOtherGroup;
using tessary::test::kOtherUser;
using tessary::test::makeFolder;
using tessary::test::outcomeOf;
using tessary::test::snapshot;
using tessary::test::TemporaryFolder;
using tessary::test::writeBytes;
using Code = lockcore::PasswordError::Code;
namespace fs = std::filesystem;

// The password of the valid record, tried in every verify and set here, and searched for in error
// messages to make sure it never appears in them.
constexpr std::string_view kPassword = "2580";

// A file the store cannot use: every operation is unavailable, and nothing on disk changes.
// Returns a description of what went wrong, empty when all held.
std::string checkUnusable(const fs::path& url, const fs::path& watched) {
  // The snapshot is taken before the store is constructed, so anything the constructor itself
  // creates or removes also counts as a change.
  const auto before = snapshot(watched);
  AppPasswordStore store(url);
  std::string faults;
  // Faults are collected as text rather than asserted, so the caller can add the case name. Any
  // outcome but unavailable counts as a fault, including success, which outcomeOf reports as an
  // empty optional.
  const auto expectUnavailable = [&](const char* operation, const std::function<void()>& action) {
    if (outcomeOf(action) != Code::unavailable) faults += std::string(operation) + " usable; ";
  };
  expectUnavailable("kind", [&] { store.kind(); });
  expectUnavailable("verify", [&] { store.verify(kPassword); });
  expectUnavailable("set", [&] { store.set(CurrentPassword(kPassword), NewPassword("1357"), PasswordKind::digits); });
  // The empty current password is the first-password path. A damaged file must not be mistaken for
  // an absent one and overwritten with a new record.
  expectUnavailable("set again", [&] { store.set({}, NewPassword("1357"), PasswordKind::digits); });
  if (snapshot(watched) != before) faults += "files changed; ";
  return faults;
}

class DamagedPasswordFile : public testing::Test {
protected:
  // validRecord_ is static so that it is filled once, before any fixture object exists, and every
  // test copies the same record.
  static void SetUpTestSuite() { validRecord_ = toJson(PasswordRecord::make(kPassword, PasswordKind::digits)); }

  static std::string validText() { return lockcore::encodeJson(validRecord_); }
  // Works on a copy, so each variant differs from the valid record by exactly the one change, and
  // validRecord_ stays intact for later cases.
  static std::string changed(const std::function<void(Json&)>& change) {
    Json json = validRecord_;
    change(json);
    return lockcore::encodeJson(json);
  }

  TemporaryFolder home_;
  // The fixture never creates folder_. Each test creates it, replaces it, or leaves it absent as
  // its case needs.
  const fs::path folder_ = home_.path() / "Corvina";
  const fs::path url_ = folder_ / "app-password.json";
  static inline Json validRecord_;
};

TEST_F(DamagedPasswordFile, ValidRecordIsUsable) {
  fs::create_directory(folder_);
  writeBytes(url_, validText());
  AppPasswordStore store(url_);
  EXPECT_EQ(store.kind(), PasswordKind::digits);
}

TEST_F(DamagedPasswordFile, ContentsThatAreNotAValidRecord) {
  const std::string valid = validText();
  // Each entry pairs a label, printed when the store accepts those bytes, with file contents. Most
  // are the valid record with one field altered, so the store must refuse on that field alone.
  const std::vector<std::pair<const char*, std::string>> contents{
      {"empty", ""},
      {"not JSON", "app password"},
      {"only white space", " \n"},
      {"truncated record", valid.substr(0, valid.size() / 2)},
      {"record followed by more", valid + "x"},
      {"two records", valid + valid},
      {"JSON array", "[]"},
      {"JSON null", "null"},
      {"JSON string", "\"2580\""},
      {"invalid UTF-8", valid.substr(0, valid.size() - 1) + ",\"note\":\"\xff\"}"},
      {"zero byte", valid.substr(0, 10) + std::string(1, '\0') + valid.substr(10)},
      {"version 2", changed([](Json& j) { j["version"] = 2; })},
      {"version as string", changed([](Json& j) { j["version"] = "1"; })},
      {"rounds 100000", changed([](Json& j) { j["rounds"] = 100000; })},
      {"rounds as string", changed([](Json& j) { j["rounds"] = "600000"; })},
      {"rounds negative", changed([](Json& j) { j["rounds"] = -600000; })},
      {"rounds fractional", changed([](Json& j) { j["rounds"] = 600000.5; })},
      {"rounds beyond any number",
       [&valid] {
         // The number is spliced into the encoded text, because 6e999 is beyond the range of a
         // double and cannot be set through Json.
         const std::string rounds = R"("rounds":600000)";
         // A copy is edited because valid is const. find relies on the encoded record holding
         // "rounds":600000 with no space after the colon.
         return std::string(valid).replace(valid.find(rounds), rounds.size(), R"("rounds":6e999)");
       }()},
      {"16-byte salt", changed([](Json& j) { j["salt"] = "AAECAwQFBgcICQoLDA0ODw=="; })},
      {"salt not Base64", changed([](Json& j) { j["salt"] = "#" + j["salt"].get<std::string>(); })},
      {"digest URL-safe", changed([](Json& j) { j["digest"] = std::string(43, '_') + "="; })},
      {"digest missing", changed([](Json& j) { j.erase("digest"); })},
      {"kind unknown", changed([](Json& j) { j["kind"] = "pin"; })},
      {"larger than any record", std::string(2 << 20, ' ') + valid},
      {"a key twice", valid.substr(0, valid.size() - 1) + R"(,"kind":"digits"})"},
      {"nested 100000 levels deep",
       valid.substr(0, valid.size() - 1) + R"(,"note":)" + std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  // The folder is made once, and each case rewrites the same file with mode 0600, so only the
  // contents vary between cases.
  fs::create_directory(folder_);
  for (const auto& [name, bytes] : contents) {
    writeBytes(url_, bytes, 0600);
    // Watching the whole home folder catches temporaries or new files made beside url_, not only
    // changes to url_.
    EXPECT_EQ(checkUnusable(url_, home_.path()), "") << name;
  }
}

// Each entry puts something other than a regular record file at url_, or a file where its folder
// should be.
TEST_F(DamagedPasswordFile, OtherThingsInTheFilesPlace) {
  const std::vector<std::pair<const char*, std::function<void()>>> places{
      {"empty folder", [&] { fs::create_directories(url_); }},
      {"folder with a file",
       [&] {
         fs::create_directories(url_);
         writeBytes(url_ / "inside", "kept");
       }},
      // A FIFO would block a plain open until a writer came along.
      {"FIFO", [&] { ::mkfifo(url_.c_str(), 0600); }},
      {"symbolic link loop", [&] { fs::create_symlink(url_.filename(), url_); }},
      {"symbolic link to a folder", [&] { fs::create_directory_symlink(home_.path(), url_); }},
      // A link whose target has gone is not an absent file: a new password must not replace it.
      {"symbolic link that leads nowhere", [&] { fs::create_symlink("moved/app-password.json", url_); }},
      {"symbolic link to a device", [&] { fs::create_symlink("/dev/zero", url_); }},
      {"file where its folder should be",
       [&] {
         // The empty folder just made is removed, so the path through folder_ now runs into a
         // regular file.
         fs::remove(folder_);
         writeBytes(folder_, "not a folder");
       }},
  };
  for (const auto& [name, prepare] : places) {
    // remove_all does not follow symbolic links, so a link left by the previous case is removed
    // without touching its target.
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    prepare();
    EXPECT_EQ(checkUnusable(url_, home_.path()), "") << name;
  }
}

// Another user who controls the folder could put in a record of their own, whose password
// would then unlock the app, or take the one the store writes there.
TEST_F(DamagedPasswordFile, AFolderAnotherUserCanChangeIsNeitherReadNorWritten) {
  // Every case hands a folder to kOtherUser and kOtherGroup, which needs the privilege that
  // canGiveAway reports.
  if (!canGiveAway()) GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path shared = home_.path() / "shared";
  const std::vector<std::pair<const char*, std::function<void()>>> folders{
      {"link to another user's open folder",
       [&] {
         makeFolder(shared, 0777, kOtherUser, kOtherGroup);
         fs::create_directory_symlink(shared, folder_);
       }},
      {"another user's folder", [&] { makeFolder(folder_, 0755, kOtherUser, kOtherGroup); }},
      {"the user's own folder, open to all", [&] { makeFolder(folder_, 0777); }},
  };
  for (const auto& [name, prepare] : folders) {
    // With a planted record, the store must not accept kPassword from it. Without one, set must
    // not create a record there.
    for (const bool holdsTheirRecord : {true, false}) {
      SCOPED_TRACE(holdsTheirRecord ? "their record" : "no record");
      fs::remove_all(folder_);
      // shared is removed as well, because the first case creates it and links folder_ to it.
      fs::remove_all(shared);
      prepare();
      if (holdsTheirRecord) writeBytes(url_, validText(), 0644);  // its password is kPassword
      EXPECT_EQ(checkUnusable(url_, home_.path()), "") << name;
    }
  }
}

// What a person diagnosing the failure reads in the log: the file and what is wrong with it.
TEST_F(DamagedPasswordFile, UnavailableSaysWhichFileAndWhy) {
  // Each case is a label, a setup, and a fragment that the error message must contain.
  const std::vector<std::tuple<const char*, std::function<void()>, std::string>> cases{
      {"link that leads nowhere", [&] { fs::create_symlink("moved.json", url_); }, "a link that leads nowhere"},
      {"FIFO", [&] { ::mkfifo(url_.c_str(), 0600); }, "not a regular file"},
      {"a key twice", [&] { writeBytes(url_, R"({"kind":"digits","kind":"letters"})"); }, "twice"},
      {"rounds 100000", [&] { writeBytes(url_, changed([](Json& j) { j["rounds"] = 100000; })); }, "rounds"},
  };
  for (const auto& [name, prepare, reason] : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    prepare();
    AppPasswordStore store(url_);
    try {
      // Reaching the next line means verify succeeded, which is itself a failure for every case
      // here.
      store.verify(kPassword);
      ADD_FAILURE() << name << ": verified";
    } catch (const lockcore::PasswordError& error) {
      const std::string message = error.what();
      EXPECT_EQ(error.code(), Code::unavailable) << name;
      EXPECT_NE(message.find(url_.native()), std::string::npos) << name << ": " << message;
      EXPECT_NE(message.find(reason), std::string::npos) << name << ": " << message;
      // Only the rounds case holds a record whose password is kPassword. For the others this
      // checks that the rejected candidate is not echoed.
      EXPECT_EQ(message.find(kPassword), std::string::npos) << name << ": " << message;
    }
  }
}

// Root reads any file whatever its mode, so as root the store runs in a child process that
// has given up root for the unprivileged "nobody" user.
TEST_F(DamagedPasswordFile, PermissionDenied) {
  fs::create_directory(folder_);
  // Mode 0000 denies the owner as well, so an unprivileged process can neither read nor rewrite
  // the file.
  writeBytes(url_, validText(), 0000);
  // Without root the mode bits apply directly, and the plain check in this process is enough.
  if (::geteuid() != 0) {
    EXPECT_EQ(checkUnusable(url_, home_.path()), "");
    return;
  }
  constexpr uid_t kNobody = 65534;
  // The child, running under a different uid, must be able to search the home folder to reach
  // folder_.
  fs::permissions(home_.path(), static_cast<fs::perms>(0755));
  // The child's own folder: only the file is kept from it.
  ASSERT_EQ(::chown(folder_.c_str(), kNobody, kNobody), 0);
  // Taken in the parent after the chown, so the comparison at the end sees only what the child's
  // store did.
  const auto before = snapshot(home_.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Supplementary groups and the group ids are dropped before the user id, because once the uid
    // is no longer root the process may no longer change them. Exit code 2 marks this setup
    // failing, apart from a test failure.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      ::_exit(2);
    }
    AppPasswordStore store(url_);
    // The && chain stops at the first operation that is not unavailable, and the child reports 1
    // either way.
    const bool allUnavailable = outcomeOf([&] { store.kind(); }) == Code::unavailable &&
                                outcomeOf([&] { store.verify(kPassword); }) == Code::unavailable &&
                                outcomeOf([&] {
                                  store.set(CurrentPassword(kPassword), NewPassword("1357"), PasswordKind::digits);
                                }) == Code::unavailable;
    ::_exit(allUnavailable ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "cannot give up root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an operation was not unavailable";
  EXPECT_EQ(snapshot(home_.path()), before);
}

TEST_F(DamagedPasswordFile, WriteCutShortKeepsTheOldPassword) {
  fs::create_directory(folder_);
  writeBytes(url_, validText());
  AppPasswordStore store(url_);
  const auto before = snapshot(home_.path());
  {
    // The limit holds only inside this block, so the verify below runs without it.
    const FileSizeLimit limit(64);
    EXPECT_EQ(outcomeOf([&] { store.set(CurrentPassword(kPassword), NewPassword("1357"), PasswordKind::digits); }),
              Code::unavailable);
  }
  // A cut-short set must leave neither a partial file nor a temporary behind.
  EXPECT_EQ(snapshot(home_.path()), before);
  // The same store object must still accept the old password after its failed set.
  EXPECT_NO_THROW(store.verify(kPassword));
}

}  // namespace
