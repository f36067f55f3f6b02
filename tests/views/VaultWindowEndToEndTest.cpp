// The window driving the real vault engine: tessary-diskimage, gocryptfs and FUSE. The rest of
// the platform is faked; HOME and the XDG folders live in a sandbox whose mounts are undone at
// the end whatever the test left behind.

#include "Sandbox.h"
#include "ToolRun.h"

#include "fakes/EventLoop.h"
#include "fakes/FakePlatform.h"

#include "views/ContentView.h"
#include "views/PasswordEditor.h"
#include "views/PasswordKindPicker.h"
#include "views/UnlockForm.h"
#include "views/VaultForm.h"
#include "views/VaultRow.h"
#include "views/VaultsPage.h"

#include "model/AppModel.h"

#include "LockCore/SystemCommandRunner.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace corvina {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// An environment variable set for the life of the test.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* name_;
  std::optional<std::string> previous_;
};

std::string content(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

class VaultWindowEndToEndTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!tessary::test::hasFuse()) GTEST_SKIP() << tessary::test::fuseMissingReason();
    PlatformServices services = platform_.services();
    services.runner = std::make_shared<lockcore::SystemCommandRunner>();
    services.diskImageToolPath = tessary::test::toolPath();
    model_ = std::make_unique<AppModel>(std::move(services), std::nullopt, false);
    view_ = std::make_unique<ContentView>(*model_, standardSheets());
    view_->resize(1080, 760);
    view_->show();
    ASSERT_TRUE(fakes::spinUntil([this] { return model_->appPassword().isAppUnlocked(); }));
    view_->select(Page::vaults);
  }

  void TearDown() override {
    view_.reset();
    model_.reset();
    fakes::drainEvents();
  }

  VaultsPage& page() const { return *qobject_cast<VaultsPage*>(view_->page(Page::vaults)); }

  VaultRow& row() const {
    EXPECT_EQ(page().rows().size(), 1);
    return *page().rows().front();
  }

  template <class T>
  T* openSheet() const {
    for (T* sheet : view_->findChildren<T*>()) {
      if (sheet->isVisible()) return sheet;
    }
    return nullptr;
  }

  template <class T>
  static T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  // Waits for a slow step of the engine, however long gocryptfs takes here.
  static bool waitFor(const std::function<bool()>& condition) { return fakes::spinUntil(condition, 120s); }

  bool isSettled(VaultState state) const { return !model_->busy() && row().state() == state; }

  void unlock(const QString& password) {
    QTest::mouseClick(child<QPushButton>(row(), "unlockButton"), Qt::LeftButton);
    auto* form = openSheet<UnlockForm>();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(child<QLineEdit>(*form, "passwordField"), password);
    QTest::keyClick(form, Qt::Key_Return);
    ASSERT_TRUE(form->isWorking());
    ASSERT_TRUE(waitFor([form] { return !form->isWorking(); }));
  }

  // Creates a vault with a digits password through the vault form, and waits until it is saved.
  void createFromForm(const QString& name, const fs::path& location, const QString& password) {
    QTest::mouseClick(page().createButton(), Qt::LeftButton);
    auto* form = openSheet<VaultForm>();
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(child<QLineEdit>(*form, "nameField"), name);
    child<QComboBox>(*form, "capacityPicker")->setCurrentIndex(0);
    form->setLocation(QString::fromStdString(location.string()));
    child<PasswordKindPicker>(*form, "kindPicker")->setKind(lockcore::PasswordKind::digits);
    QTest::keyClicks(child<QLineEdit>(*form, "passwordField"), password);
    QTest::keyClicks(child<QLineEdit>(*form, "confirmationField"), password);
    QTest::mouseClick(child<QCheckBox>(*form, "understoodToggle"), Qt::LeftButton);
    QTest::mouseClick(form->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(form->isWorking());
    ASSERT_TRUE(waitFor([this] { return !openSheet<VaultForm>() && !model_->busy(); }));
    ASSERT_FALSE(model_->alert());
  }

  tessary::test::Sandbox sandbox_;
  ScopedVariable dataHome_{"XDG_DATA_HOME", (sandbox_.home() / ".local/share").string()};
  ScopedVariable configHome_{"XDG_CONFIG_HOME", (sandbox_.home() / ".config").string()};
  ScopedVariable cacheHome_{"XDG_CACHE_HOME", (sandbox_.home() / ".cache").string()};
  fakes::FakePlatform platform_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<ContentView> view_;
};

TEST_F(VaultWindowEndToEndTest, AVaultIsCreatedUnlockedOpenedLockedRekeyedAndDeletedFromTheWindow) {
  const fs::path documents = sandbox_.home() / "Documents";
  fs::create_directories(documents);

  // Create it from the form.
  createFromForm(QStringLiteral("Docs"), documents, QStringLiteral("4321"));
  ASSERT_EQ(model_->preferences().vaults.size(), 1U);
  const lockcore::Vault vault = model_->preferences().vaults.front();
  const fs::path image = documents / ".Tessary-Docs.sparsebundle";
  EXPECT_EQ(vault.path, image.string());
  EXPECT_TRUE(fs::is_directory(image));

  // It shows locked.
  EXPECT_TRUE(isSettled(VaultState::locked));
  EXPECT_TRUE(child<QPushButton>(row(), "unlockButton")->isVisible());

  // Unlock it from the unlock sheet, and open it: the file manager gets the live mount.
  unlock(QStringLiteral("4321"));
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::unlocked); }));
  EXPECT_FALSE(openSheet<UnlockForm>());
  QTest::mouseClick(child<QPushButton>(row(), "openButton"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return !platform_.fileViewer().openedFolders().isEmpty(); }));
  const fs::path mountPoint = platform_.fileViewer().openedFolders().front().toStdString();
  EXPECT_EQ(mountPoint, sandbox_.vaults() / "Docs");
  const auto mounts = sandbox_.mounts();
  ASSERT_EQ(mounts.size(), 1U);
  EXPECT_EQ(mounts.front().mountPoint, mountPoint.string());
  std::ofstream(mountPoint / "note.txt") << "kept safe";

  // Lock it from its row.
  QTest::mouseClick(child<QPushButton>(row(), "lockButton"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::locked); }));
  EXPECT_TRUE(sandbox_.mounts().empty());
  EXPECT_FALSE(fs::exists(mountPoint));

  // Change its password in the editor, opened from the settings page; it knows the vault's kind.
  view_->select(Page::settings);
  fakes::drainEvents();  // laid out, as a person sees it before clicking
  QTest::mouseClick(child<QPushButton>(*view_->page(Page::settings), "changeVaultPasswordButton"), Qt::LeftButton);
  auto* editor = openSheet<PasswordEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(child<PasswordKindPicker>(*editor, "kindPicker")->kind(), lockcore::PasswordKind::digits);
  QTest::keyClicks(child<QLineEdit>(*editor, "currentPasswordField"), QStringLiteral("4321"));
  QTest::keyClicks(child<QLineEdit>(*editor, "passwordField"), QStringLiteral("8765"));
  QTest::keyClicks(child<QLineEdit>(*editor, "confirmationField"), QStringLiteral("8765"));
  QTest::mouseClick(editor->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(editor->isWorking());
  ASSERT_TRUE(waitFor([this] { return !openSheet<PasswordEditor>() && !model_->busy(); }));
  view_->select(Page::vaults);
  fakes::drainEvents();

  // The old password no longer opens it; the new one does, and the file is still there.
  unlock(QStringLiteral("4321"));
  EXPECT_EQ(model_->alert(), lockcore::TextKey::incorrectPassword);
  EXPECT_TRUE(isSettled(VaultState::locked));
  QTest::keyClick(view_->alertBox(), Qt::Key_Escape);
  QTest::keyClick(openSheet<UnlockForm>(), Qt::Key_Escape);
  fakes::drainEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  unlock(QStringLiteral("8765"));
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::unlocked); }));
  EXPECT_EQ(content(sandbox_.vaults() / "Docs" / "note.txt"), "kept safe");

  // Delete it, unlocked as it is: after the confirmation the image is gone.
  QTest::mouseClick(child<QToolButton>(row(), "menuButton"), Qt::LeftButton);
  QMenu* menu = row().menu();
  auto* deletion = menu->findChild<QAction*>(QStringLiteral("deleteAction"));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(deletion).center());
  ASSERT_NE(view_->confirmationBox(), nullptr);
  QTest::mouseClick(child<QPushButton>(*view_->confirmationBox(), "confirmButton"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return model_->preferences().vaults.empty() && !model_->busy(); }));
  EXPECT_FALSE(model_->alert());
  EXPECT_FALSE(fs::exists(image));
  EXPECT_TRUE(sandbox_.mounts().empty());
  EXPECT_TRUE(page().rows().isEmpty());
}

// A plain folder of the vault's name was there first: the vault opens beside it, and its row
// says where, so the person looks in the right folder.
TEST_F(VaultWindowEndToEndTest, AnUnlockedRowNamesTheFolderItMountedAtBesideAPlainOneOfItsName) {
  const fs::path documents = sandbox_.home() / "Documents";
  fs::create_directories(documents);
  fs::create_directories(sandbox_.vaults() / "Private");
  std::ofstream(sandbox_.vaults() / "Private" / "plain.txt") << "not in a vault";
  createFromForm(QStringLiteral("Private"), documents, QStringLiteral("2468"));
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::locked); }));
  EXPECT_FALSE(child<QLabel>(row(), "mountFolder")->isVisible());

  unlock(QStringLiteral("2468"));
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::unlocked); }));
  auto* folder = child<QLabel>(row(), "mountFolder");
  EXPECT_TRUE(folder->isVisible());
  EXPECT_EQ(folder->text(), QStringLiteral("~/Vaults/Private 2"));
  const auto mounts = sandbox_.mounts();
  ASSERT_EQ(mounts.size(), 1U);
  EXPECT_EQ(mounts.front().mountPoint, (sandbox_.vaults() / "Private 2").string());
  EXPECT_EQ(content(sandbox_.vaults() / "Private" / "plain.txt"), "not in a vault");

  QTest::mouseClick(child<QPushButton>(row(), "lockButton"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([this] { return isSettled(VaultState::locked); }));
  EXPECT_FALSE(folder->isVisible());
}

}  // namespace
}  // namespace corvina
