#include "LockCore/AppPasswordStore.h"
#include "LockCore/PasswordError.h"

#include "FileFixtures.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

namespace {

using lockcore::AppPasswordStore;
using lockcore::CurrentPassword;
using lockcore::NewPassword;
using lockcore::PasswordKind;
using tessary::test::ManualClock;
using tessary::test::outcomeOf;
using tessary::test::TemporaryFolder;
using Code = lockcore::PasswordError::Code;
using Outcome = std::optional<Code>;
using namespace std::chrono_literals;

// Runs every action on its own thread, all released at once; returns their outcomes in order.
std::vector<Outcome> runTogether(const std::vector<std::function<void()>>& actions) {
  std::vector<Outcome> outcomes(actions.size());
  std::latch start(static_cast<std::ptrdiff_t>(actions.size()));
  std::vector<std::jthread> threads;
  for (std::size_t index = 0; index < actions.size(); ++index) {
    threads.emplace_back([&, index] {
      start.arrive_and_wait();
      outcomes[index] = outcomeOf(actions[index]);
    });
  }
  threads.clear();
  return outcomes;
}

class AppPasswordStoreConcurrency : public testing::Test {
protected:
  void SetUp() override { store_.set({}, NewPassword("2580"), PasswordKind::digits); }

  TemporaryFolder home_;
  ManualClock clock_;
  AppPasswordStore store_{home_.path() / "app-password.json", clock_};
};

// Six wrong attempts at once: whatever order they run in, the first five are counted and
// the sixth meets the wait the fifth started.
TEST_F(AppPasswordStoreConcurrency, SimultaneousWrongAttemptsAreCountedOneByOne) {
  const std::vector<std::function<void()>> attempts(6, [&] { store_.verify("1111"); });
  const std::vector<Outcome> outcomes = runTogether(attempts);
  EXPECT_EQ(std::ranges::count(outcomes, Outcome(Code::incorrect)), 5);
  EXPECT_EQ(std::ranges::count(outcomes, Outcome(Code::retryLater)), 1);
  EXPECT_EQ(outcomeOf([&] { store_.verify("2580"); }), Code::retryLater);
}

// Three callers change the password from the same old one while others verify it. Run one
// after another, exactly one change can succeed: the others then find the old password gone.
TEST_F(AppPasswordStoreConcurrency, ChangesAndVerificationsDoNotInterleave) {
  const std::vector<std::string> newPasswords{"1111", "2222", "3333"};
  std::vector<std::function<void()>> actions;
  for (const std::string& next : newPasswords) {
    actions.emplace_back([&, next] { store_.set(CurrentPassword("2580"), NewPassword(next), PasswordKind::digits); });
    actions.emplace_back([&] { store_.verify("2580"); });
  }
  const std::vector<Outcome> outcomes = runTogether(actions);

  std::vector<std::string> changedTo;
  for (std::size_t index = 0; index < outcomes.size(); ++index) {
    EXPECT_TRUE(outcomes[index] == std::nullopt || outcomes[index] == Code::incorrect) << "action " << index;
    if (index % 2 == 0 && outcomes[index] == std::nullopt) {
      changedTo.push_back(newPasswords[index / 2]);
    }
  }
  ASSERT_EQ(changedTo.size(), 1u);
  // Up to five wrong attempts may have started a wait.
  clock_.advance(30s);
  EXPECT_EQ(outcomeOf([&] { store_.verify(changedTo.front()); }), std::nullopt);
}

}  // namespace
