/*
 * Tests AppPasswordStore's ordinary behaviour, using a ManualClock so that waits are driven by
 * advance rather than real time. The cases cover the first password, creating private folders and
 * a compact record, and changing password and kind. They also cover the 30-second wait after five
 * wrong attempts, which attempts set counts, how the count is cleared, and whether errors and
 * standard error stay free of secrets. The fixture's verify and set wrap the store so that each
 * returns the error code, or an empty optional on success.
 */
#include "LockCore/AppPasswordStore.h"
#include "LockCore/PasswordError.h"

#include "FileFixtures.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using lockcore::AppPasswordStore;
using lockcore::CurrentPassword;
using lockcore::NewPassword;
using lockcore::PasswordKind;
using tessary::test::ManualClock;
using tessary::test::outcomeOf;
using tessary::test::permissionsOf;
using tessary::test::readBytes;
using tessary::test::ScopedUmask;
using tessary::test::TemporaryFolder;
using Code = lockcore::PasswordError::Code;

// The current password and the new one cannot be handed over the wrong way round.
static_assert(!std::is_invocable_v<decltype(&AppPasswordStore::set), AppPasswordStore&, NewPassword, CurrentPassword,
                                   PasswordKind>);
// The positive check keeps the negative one above meaningful: without it, that assertion would
// also pass if set could not be called with any of these arguments.
static_assert(std::is_invocable_v<decltype(&AppPasswordStore::set), AppPasswordStore&, CurrentPassword, NewPassword,
                                  PasswordKind>);
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kPassword = "2580";
// Wrong candidates: one that needs a derivation, and ones the digits kind refuses outright,
// which count as wrong attempts just the same and keep the tests fast.
constexpr std::string_view kWrongDigits = "1111";
constexpr std::string_view kRefused = "x";

class AppPasswordStoreTest : public testing::Test {
protected:
  // outcomeOf returns an empty optional when the call returns, and the PasswordError code when it
  // throws one.
  std::optional<Code> verify(std::string_view password) {
    return outcomeOf([&] { store_.verify(password); });
  }
  std::optional<Code> set(std::string_view current, std::string_view next, PasswordKind kind = PasswordKind::digits) {
    return outcomeOf([&] { store_.set(CurrentPassword(current), NewPassword(next), kind); });
  }
  // kRefused is rejected without a derivation, so several wrong attempts stay fast. The ASSERT
  // stops at the first answer that is not incorrect, such as an early wait.
  void failTimes(int count) {
    for (int attempt = 1; attempt <= count; ++attempt) {
      ASSERT_EQ(verify(kRefused), Code::incorrect) << "attempt " << attempt;
    }
  }

  TemporaryFolder home_;
  const fs::path folder_ = home_.path() / "share" / "Corvina";
  const fs::path url_ = folder_ / "app-password.json";
  ManualClock clock_;
  // Declared last, because members are initialized in declaration order, and url_ and clock_ must
  // exist before the store uses them.
  AppPasswordStore store_{url_, clock_};
};

TEST_F(AppPasswordStoreTest, FirstPasswordIsSetWithPrivateFolderAndFile) {
  EXPECT_EQ(store_.kind(), std::nullopt);
  EXPECT_EQ(verify(kPassword), Code::notConfigured);
  // Asking about a store with no record must not create any folder.
  EXPECT_FALSE(fs::exists(home_.path() / "share"));

  // With umask 0, the 0700 and 0600 modes checked below can only come from the store itself.
  const ScopedUmask openUmask(0);
  // No record exists yet, so the current password given here must be ignored rather than checked.
  EXPECT_EQ(set("ignored without a password", kPassword), std::nullopt);
  EXPECT_EQ(permissionsOf(home_.path() / "share"), 0700);
  EXPECT_EQ(permissionsOf(folder_), 0700);
  EXPECT_EQ(permissionsOf(url_), 0600);
  // A single entry: the record file, with no temporary left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  const std::string text = readBytes(url_);
  // The record is compact JSON with its fields in a fixed order, starting with version 1 and kind
  // and ending with rounds 600000.
  EXPECT_TRUE(text.starts_with("{\"version\":1,\"kind\":\"digits\",\"salt\":\"")) << text;
  EXPECT_TRUE(text.ends_with(",\"rounds\":600000}")) << text;
  EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);
  EXPECT_EQ(store_.kind(), PasswordKind::digits);
  EXPECT_EQ(verify(kPassword), std::nullopt);
}

TEST_F(AppPasswordStoreTest, ChangingThePasswordKeepsTheFolderAndMakesTheFilePrivate) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  // Both modes are loosened, to see which one set keeps and which it tightens again.
  fs::permissions(folder_, static_cast<fs::perms>(0750));
  fs::permissions(url_, static_cast<fs::perms>(0644));

  EXPECT_EQ(set(kPassword, "New-pass!", PasswordKind::alphanumericSymbols), std::nullopt);
  EXPECT_EQ(permissionsOf(folder_), 0750);
  EXPECT_EQ(permissionsOf(url_), 0600);
  EXPECT_EQ(store_.kind(), PasswordKind::alphanumericSymbols);
  // The old password now counts as one wrong attempt, answered incorrect rather than retryLater.
  EXPECT_EQ(verify(kPassword), Code::incorrect);
  EXPECT_EQ(verify("New-pass!"), std::nullopt);
}

TEST_F(AppPasswordStoreTest, FiveWrongAttemptsStartAThirtySecondWait) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  failTimes(4);
  // The fifth wrong attempt is still answered incorrect, and the wait begins after it. A candidate
  // that needs a derivation counts the same as a refused one.
  EXPECT_EQ(verify(kWrongDigits), Code::incorrect);

  // Waiting: even the right password is refused, without being tried.
  EXPECT_EQ(verify(kPassword), Code::retryLater);
  EXPECT_EQ(set(kPassword, "1357"), Code::retryLater);
  // Twenty-nine seconds in, the wait still holds. One more second brings the total to 30 and ends
  // it.
  clock_.advance(29s);
  EXPECT_EQ(verify(kPassword), Code::retryLater);

  clock_.advance(1s);
  EXPECT_EQ(verify(kPassword), std::nullopt);
  // The right password cleared the count: wrong attempts are answered again without a wait.
  EXPECT_EQ(verify(kRefused), Code::incorrect);
  EXPECT_EQ(verify(kRefused), Code::incorrect);
  EXPECT_EQ(verify(kPassword), std::nullopt);
}

TEST_F(AppPasswordStoreTest, EachWrongAttemptAfterAWaitStartsANewWait) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  failTimes(5);
  clock_.advance(30s);

  // Once a wait ends, the count is not cleared: the next wrong attempt is answered, then a new
  // 30-second wait begins at once.
  EXPECT_EQ(verify(kRefused), Code::incorrect);
  EXPECT_EQ(verify(kPassword), Code::retryLater);
  clock_.advance(30s);
  // The second wait has just ended, so this wrong attempt is answered and starts a third wait,
  // which lasts until 29 s + 1 s later.
  EXPECT_EQ(verify(kWrongDigits), Code::incorrect);
  clock_.advance(29s);
  EXPECT_EQ(verify(kPassword), Code::retryLater);
  clock_.advance(1s);

  EXPECT_EQ(verify(kPassword), std::nullopt);
  // Counting starts again from zero: four wrong attempts do not make the next one wait.
  failTimes(4);
  EXPECT_EQ(verify(kPassword), std::nullopt);
}

TEST_F(AppPasswordStoreTest, SetCountsAWrongCurrentPasswordButNotABadNewOne) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  failTimes(4);
  // With a wrong current password and a malformed new one, the answer is invalidFormat, and
  // neither call adds to the count of four. The verify that follows would otherwise be the fifth
  // failure.
  EXPECT_EQ(set(kWrongDigits, "12a"), Code::invalidFormat);
  EXPECT_EQ(set(kWrongDigits, ""), Code::invalidFormat);
  EXPECT_EQ(verify(kPassword), std::nullopt);

  failTimes(4);
  // A wrong current password in set is the fifth wrong attempt, so the next verify must wait.
  EXPECT_EQ(set(kRefused, "1357"), Code::incorrect);
  EXPECT_EQ(verify(kPassword), Code::retryLater);
}

TEST_F(AppPasswordStoreTest, SuccessfulSetClearsTheCount) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  failTimes(4);
  // After four failures, a successful set clears the count, so four more failures still leave
  // verify working.
  ASSERT_EQ(set(kPassword, "1357"), std::nullopt);
  failTimes(4);
  EXPECT_EQ(verify("1357"), std::nullopt);

  // With the file removed from outside during a wait, a new first password ends the wait too.
  failTimes(5);
  fs::remove(url_);
  // A first-password set succeeds during a wait, and the wrong attempt after it is answered rather
  // than made to wait.
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  EXPECT_EQ(verify(kRefused), Code::incorrect);
  EXPECT_EQ(verify(kPassword), std::nullopt);
}

TEST_F(AppPasswordStoreTest, NewStoreStartsWithoutCountOrWait) {
  ASSERT_EQ(set({}, kPassword), std::nullopt);
  failTimes(5);
  ASSERT_EQ(verify(kPassword), Code::retryLater);

  // A second store on the same file and clock starts fresh, so the count and the wait belong to
  // the store object and are not saved in the file.
  AppPasswordStore restarted(url_, clock_);
  EXPECT_NO_THROW(restarted.verify(kPassword));
}

TEST_F(AppPasswordStoreTest, ErrorsAndStandardErrorCarryNoSecrets) {
  testing::internal::CaptureStderr();
  std::vector<std::string> messages;
  const auto note = [&](const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& error) {
      messages.emplace_back(error.what());
    }
  };
  // This first set succeeds and adds no message. The four messages come from the wrong current
  // password, the wrong verify, the new password the alphanumeric kind refuses, and the verify of
  // the cut-down file.
  note([&] { store_.set({}, NewPassword("Qz7Secret"), PasswordKind::alphanumeric); });
  note([&] { store_.set(CurrentPassword("Wq9Guess"), NewPassword("Yx1Other"), PasswordKind::alphanumeric); });
  note([&] { store_.verify("Wq9Guess"); });
  note([&] { store_.set(CurrentPassword("Qz7Secret"), NewPassword("Zz-bad!"), PasswordKind::alphanumeric); });
  // The record is read before truncation, so its salt and digest can be searched for below.
  const std::string stored = readBytes(url_);
  // Cutting the file to 60 bytes makes the stored record unusable, so the last verify reports an
  // error that concerns the file.
  fs::resize_file(url_, 60);
  note([&] { store_.verify("Qz7Secret"); });
  const std::string standardError = testing::internal::GetCapturedStderr();

  ASSERT_EQ(messages.size(), 4u);
  const lockcore::Json record = lockcore::parseJson(stored);
  for (const std::string& secret :
       {std::string("Qz7Secret"), std::string("Wq9Guess"), std::string("Yx1Other"), std::string("Zz-bad!"),
        record.at("salt").get<std::string>().substr(0, 12), record.at("digest").get<std::string>().substr(0, 12)}) {
    EXPECT_EQ(standardError.find(secret), std::string::npos) << secret;
    for (const std::string& message : messages) {
      EXPECT_EQ(message.find(secret), std::string::npos) << message;
    }
  }
}

}  // namespace
