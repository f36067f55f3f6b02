// The last lock when Tessary ends some other way than an approved quit: the saved vaults are
// locked, once, and never after a quit that already locked everything; nothing else is touched.
#include "app/FinalLock.h"
#include "app/ProcessEndHooks.h"

#include "fakes/FakeDiskImageTool.h"
#include "fixtures/TemporaryFolder.h"

#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace corvina {
namespace {

using namespace std::chrono_literals;
using fakes::FakeDiskImageTool;

constexpr auto kToolPath = "/usr/libexec/tessary/tessary-diskimage";

// Two saved vaults attached, as an earlier run would leave them, and a third image that is no
// saved vault, attached by someone else.
struct AttachedImages {
  AttachedImages() {
    for (const std::string& image : {images[0], images[1], foreign}) {
      tool->addImage(image, "1234");
      tool->attachExternally(image);
    }
  }

  lockcore::VaultService service() const { return lockcore::VaultService(tool, kToolPath); }
  std::vector<tessarybase::ImagePath> saved() const {
    return {tessarybase::ImagePath(images[0]), tessarybase::ImagePath(images[1])};
  }

  tessary::test::TemporaryFolder folder;
  std::shared_ptr<FakeDiskImageTool> tool = std::make_shared<FakeDiskImageTool>();
  const std::vector<std::string> images{folder / "A.sparsebundle", folder / "B.sparsebundle"};
  const std::string foreign = folder / "Theirs.sparsebundle";
};

TEST(FinalLockTest, LocksTheSavedVaultsOnceEvenWhenOneRefusesAndLeavesOtherImagesAlone) {
  const AttachedImages attached;
  attached.tool->refuseDetach(attached.images[0]);
  FinalLock lock(attached.service(), 10s);
  lock.setVaults(attached.saved());
  lock.run();
  EXPECT_TRUE(attached.tool->isAttached(attached.images[0]));
  EXPECT_FALSE(attached.tool->isAttached(attached.images[1]));
  EXPECT_TRUE(attached.tool->isAttached(attached.foreign));

  // Only once: a second way out finds nothing more to do.
  attached.tool->refuseDetach(attached.images[0], false);
  const int runs = static_cast<int>(attached.tool->invocations().size());
  lock.run();
  EXPECT_EQ(static_cast<int>(attached.tool->invocations().size()), runs);
}

TEST(FinalLockTest, TheListAsItLastChangedIsLocked) {
  const AttachedImages attached;
  FinalLock lock(attached.service(), 10s);
  lock.setVaults(attached.saved());
  lock.setVaults({tessarybase::ImagePath(attached.images[1])});
  lock.run();
  EXPECT_TRUE(attached.tool->isAttached(attached.images[0]));
  EXPECT_FALSE(attached.tool->isAttached(attached.images[1]));
}

TEST(FinalLockTest, AfterAnApprovedQuitOrWithNoSavedVaultNothingRuns) {
  const AttachedImages attached;
  FinalLock quitting(attached.service(), 10s);
  quitting.setVaults(attached.saved());
  quitting.disarm();
  quitting.run();
  FinalLock empty(attached.service(), 10s);
  empty.run();
  EXPECT_TRUE(attached.tool->invocations().empty());
}

TEST(FinalLockTest, AToolThatCannotListLocksNothingAndEndsQuietly) {
  const AttachedImages attached;
  attached.tool->failVerb("info");
  FinalLock lock(attached.service(), 10s);
  lock.setVaults(attached.saved());
  lock.run();
  EXPECT_EQ(attached.tool->count("detach"), 0);
}

// Prints each tool run to standard error, where the death tests below look for it.
class EchoingRunner final : public lockcore::CommandRunning {
public:
  explicit EchoingRunner(std::shared_ptr<FakeDiskImageTool> tool) : tool_(std::move(tool)) {}
  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override {
    lockcore::CommandResult result = tool_->run(executable, arguments, input, timeLimit);
    std::fprintf(stderr, "ran %s %s\n", arguments.front().c_str(), arguments.size() > 1 ? arguments[1].c_str() : "");
    return result;
  }

private:
  std::shared_ptr<FakeDiskImageTool> tool_;
};

// Sets the hooks up around an attached image and leaves the process the given way.
void endWithHooks(const std::function<void()>& leave) {
  const AttachedImages attached;
  FinalLock lock(lockcore::VaultService(std::make_shared<EchoingRunner>(attached.tool), kToolPath), 10s);
  lock.setVaults(attached.saved());
  const ProcessEndHooks hooks(lock);
  leave();
}

class ProcessEndDeathTest : public ::testing::Test {
protected:
  ProcessEndDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProcessEndDeathTest, EveryWayOutLocksFirst) {
  const auto lockedBoth = testing::ContainsRegex("ran detach /dev/disk[0-9]+\n(.|\n)*ran detach /dev/disk[0-9]+");
  // Qt's own way out when the X connection breaks.
  EXPECT_EXIT(endWithHooks([] { std::exit(1); }), testing::ExitedWithCode(1), lockedBoth);
  EXPECT_EXIT(endWithHooks([] { qFatal("the display is gone"); }), testing::KilledBySignal(SIGABRT), lockedBoth);
  EXPECT_EXIT(endWithHooks([] { std::terminate(); }), testing::KilledBySignal(SIGABRT), lockedBoth);
  // An exception nobody catches, on another thread.
  EXPECT_EXIT(endWithHooks([] { std::thread([] { throw std::runtime_error("lost"); }).join(); }),
              testing::KilledBySignal(SIGABRT), testing::AllOf(lockedBoth, testing::HasSubstr("lost")));
}

TEST_F(ProcessEndDeathTest, AnApprovedQuitOrHooksThatAreGoneLockNothing) {
  const auto ranNothing = testing::Not(testing::HasSubstr("ran "));
  EXPECT_EXIT(
      {
        endWithHooks([] {});
        std::exit(0);
      },
      testing::ExitedWithCode(0), ranNothing);
  EXPECT_EXIT(
      {
        const AttachedImages attached;
        FinalLock lock(lockcore::VaultService(std::make_shared<EchoingRunner>(attached.tool), kToolPath), 10s);
        lock.setVaults(attached.saved());
        const ProcessEndHooks hooks(lock);
        lock.disarm();
        std::exit(0);
      },
      testing::ExitedWithCode(0), ranNothing);
}

TEST_F(ProcessEndDeathTest, AToolThatHangsEndsTheProcessAtTheBound) {
  EXPECT_EXIT(
      {
        const AttachedImages attached;
        const auto gate = attached.tool->holdNext("detach");  // never opened
        FinalLock lock(attached.service(), 200ms);
        lock.setVaults(attached.saved());
        lock.run();
      },
      testing::ExitedWithCode(EXIT_FAILURE), testing::HasSubstr("did not finish"));
}

}  // namespace
}  // namespace corvina
