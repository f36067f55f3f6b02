// Finding what keeps a folder busy, from the real /proc: child processes that hold a folder in
// each of the ways a vault can be held.
#include "ChildProcess.h"
#include "QtPrinters.h"
#include "fixtures/TemporaryFolder.h"
#include "platform/linux/ProcessVaultHolders.h"

#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace corvina {
namespace {

namespace fs = std::filesystem;

bool lists(const QList<VaultHolder>& holders, pid_t pid) {
  return std::ranges::any_of(holders, [pid](const VaultHolder& holder) { return holder.pid == pid; });
}

// Each child says "ready" once it holds what it was told to.
std::unique_ptr<tessary::test::ChildProcess> holder(
    const QString& script, const fs::path& folder,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  auto child = std::make_unique<tessary::test::ChildProcess>(
      QStringLiteral("/bin/sh"),
      QStringList{QStringLiteral("-c"), script, QStringLiteral("holder"), QString::fromStdString(folder.string())},
      environment);
  EXPECT_EQ(child->waitForLine(QStringLiteral("ready")), QStringLiteral("ready"));
  return child;
}

TEST(VaultHoldersTest, EveryWayOfHoldingAFolderIsFoundAndNothingElse) {
  const tessary::test::TemporaryFolder temporary;
  const fs::path vault = temporary.path() / "Vaults" / "Private";
  const fs::path neighbour = temporary.path() / "Vaults" / "Private 2";
  fs::create_directories(vault / "inside");
  fs::create_directories(neighbour);
  std::ofstream(vault / "note.txt") << "private";
  std::ofstream(vault / "inside" / "map.bin") << std::string(4096, 'x');

  // A shell whose working folder is in the vault; a program reading a file of it; a program
  // mapping one of its files; one in the folder beside it, whose name only starts the same.
  const auto shell = holder(QStringLiteral("cd \"$1/inside\" && echo ready && exec sleep 600"), vault);
  const auto reader = holder(QStringLiteral("exec 3<\"$1/note.txt\"; echo ready; exec sleep 600"), vault);
  const auto mapper = holder(
      QStringLiteral("exec python3 -c 'import mmap,sys,time; f=open(sys.argv[1]+\"/inside/map.bin\",\"rb\"); "
                     "m=mmap.mmap(f.fileno(),0,access=mmap.ACCESS_READ); f.close(); print(\"ready\",flush=True); "
                     "time.sleep(600)' \"$1\""),
      vault);
  const auto bystander = holder(QStringLiteral("cd \"$1\" && echo ready && exec sleep 600"), neighbour);

  const QList<VaultHolder> holders = ProcessVaultHolders().holdersOf(QString::fromStdString(vault.string()));
  EXPECT_TRUE(lists(holders, shell->pid()));
  EXPECT_TRUE(lists(holders, reader->pid()));
  EXPECT_TRUE(lists(holders, mapper->pid())) << "a mapped file whose descriptor was closed";
  EXPECT_FALSE(lists(holders, bystander->pid()));
  EXPECT_FALSE(lists(holders, ::getpid()));
  EXPECT_TRUE(std::ranges::is_sorted(holders, {}, &VaultHolder::pid));
  const auto named = std::ranges::find(holders, shell->pid(), &VaultHolder::pid);
  ASSERT_NE(named, holders.end());
  EXPECT_EQ(named->name, QStringLiteral("sleep"));
}

TEST(VaultHoldersTest, AProcessLaunchedFromADesktopEntryIsNamedByIt) {
  const tessary::test::TemporaryFolder temporary;
  const fs::path vault = temporary.path() / "Private";
  fs::create_directories(vault);
  const fs::path entry = temporary.path() / "org.example.Notes.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Notes\nName[ja]=メモ\nExec=sleep 600\n";

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), QString::fromStdString(entry.string()));
  environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
  // The process the entry started, and a child that only inherited the variables; ready once
  // the child runs sleep, not while it is still the forked shell.
  const auto launched =
      holder(QStringLiteral("cd \"$1\" && exec env GIO_LAUNCHED_DESKTOP_FILE_PID=$$ sh -c 'sleep 600 "
                            "& trap \"kill $!; exit\" TERM; "
                            "until [ \"$(cat /proc/$!/comm)\" = sleep ]; do :; done; echo ready; wait'"),
             vault, environment);

  const QList<VaultHolder> holders = ProcessVaultHolders().holdersOf(QString::fromStdString(vault.string()));
  ASSERT_EQ(holders.size(), 2) << holders.size();
  EXPECT_EQ(holders[0].pid, launched->pid());
  EXPECT_EQ(holders[0].name, QStringLiteral("Notes"));
  EXPECT_EQ(holders[1].name, QStringLiteral("sleep"));
}

TEST(VaultHoldersTest, AFolderThatIsNoAbsolutePathHasNoHolders) {
  EXPECT_TRUE(ProcessVaultHolders().holdersOf(QString()).isEmpty());
  EXPECT_TRUE(ProcessVaultHolders().holdersOf(QStringLiteral("Vaults/Private")).isEmpty());
}

}  // namespace
}  // namespace corvina
