#include "VaultViewTest.h"

#include "views/SearchBar.h"
#include "views/TextLabel.h"
#include "views/VaultRow.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace corvina {
namespace {

// A long list has widgets only for the rows in sight; scrolling and Tab bring the others.
class LongVaultListTest : public VaultViewTest {
protected:
  std::vector<lockcore::Vault> seedMany(int count) {
    Preferences preferences;
    std::vector<lockcore::Vault> vaults;
    vaults.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
      vaults.push_back(seedVault(preferences, "Vault " + std::to_string(index)));
    seed(preferences);
    showVaults();
    refreshNow();
    return vaults;
  }

  QScrollArea& scrollArea() const { return *child<QScrollArea>(*view_, QStringLiteral("detailScrollArea")); }

  bool hasRow(const lockcore::Vault& vault) const {
    return std::ranges::any_of(page().rows(),
                               [&vault](const VaultRow* shown) { return shown->vault().id == vault.id; });
  }
};

TEST_F(LongVaultListTest, OnlyTheRowsInSightHaveWidgetsAndScrollingBringsTheRest) {
  const std::vector<lockcore::Vault> vaults = seedMany(300);
  const qsizetype inSight = page().rows().size();
  EXPECT_GT(inSight, 0);
  EXPECT_LT(inSight, 20);
  EXPECT_TRUE(hasRow(vaults.front()));
  EXPECT_FALSE(hasRow(vaults.back()));

  QScrollBar* bar = scrollArea().verticalScrollBar();
  bar->setValue(bar->maximum());
  fakes::drainEvents();
  EXPECT_TRUE(hasRow(vaults.back()));
  EXPECT_FALSE(hasRow(vaults.front()));
  EXPECT_LT(page().rows().size(), 20);
  // Each row sits where its place in the list says, however it came to have a widget.
  for (const VaultRow* shown : page().rows()) {
    const auto index = std::ranges::find(vaults, shown->vault().id, &lockcore::Vault::id) - vaults.begin();
    EXPECT_EQ(shown->y(), static_cast<int>(index) * (shown->height() + 10)) << shown->vault().name;
    EXPECT_EQ(child<QLabel>(*shown, QStringLiteral("vaultName"))->text(), QString::fromStdString(shown->vault().name));
  }

  // A search that leaves one vault while scrolled far down still shows its row.
  type(view_->searchBar()->field(), QStringLiteral("Vault 150"));
  fakes::drainEvents();
  ASSERT_EQ(page().rows().size(), 1);
  EXPECT_EQ(page().rows().front()->vault().id, vaults[150].id);
  EXPECT_TRUE(page().rows().front()->isVisible());
}

TEST_F(LongVaultListTest, TabWalksEveryRowsControlsInOrderPastTheScreensEdge) {
  const std::vector<lockcore::Vault> vaults = seedMany(30);
  page().refreshButton()->setFocus();
  for (const lockcore::Vault& vault : vaults) {
    SCOPED_TRACE(vault.name);
    for (const char* control : {"unlockButton", "menuButton"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      fakes::drainEvents();
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus->objectName(), QString::fromLatin1(control));
      ASSERT_NE(row(vault), nullptr);
      EXPECT_TRUE(row(vault)->isAncestorOf(focus));
    }
  }
}

// An unlocked vault's row names the folder of its files, the home folder as "~", as a text to
// select and copy; a locked one names none.
class VaultFolderTest : public VaultViewTest {
protected:
  void TearDown() override {
    qputenv("HOME", savedHome_);
    VaultViewTest::TearDown();
  }

  QByteArray savedHome_ = qgetenv("HOME");
};

TEST_F(VaultFolderTest, AnUnlockedRowShowsItsFolderSelectableWithHomeAsATilde) {
  Preferences preferences;
  const lockcore::Vault locked = seedVault(preferences, "Taxes");
  const lockcore::Vault unlocked = seedVault(preferences, "Work");
  seed(preferences);
  platform.tool().attachExternally(unlocked.path);
  const QString mountPoint = QString::fromStdString(*platform.tool().mountPoint(unlocked.path));
  // Two levels up, as "~/Vaults/NAME" is from the home folder.
  const QString home = mountPoint.section(QLatin1Char('/'), 0, -3);
  ASSERT_FALSE(home.isEmpty());
  showVaults();
  refreshNow();

  // Only a whole leading folder is the home folder.
  const struct {
    QString home;
    QString shown;
  } cases[] = {
      {home, QLatin1Char('~') + mountPoint.sliced(home.size())},
      {home + QLatin1Char('/'), QLatin1Char('~') + mountPoint.sliced(home.size())},
      {mountPoint.left(mountPoint.size() - 1), mountPoint},
      {QStringLiteral("/"), mountPoint},
  };
  for (const auto& [homeFolder, shown] : cases) {
    SCOPED_TRACE(homeFolder.toStdString());
    qputenv("HOME", homeFolder.toUtf8());
    model_->busyChanged();  // the rows render again
    auto* label = child<QLabel>(*row(unlocked), QStringLiteral("mountFolder"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), shown);
    EXPECT_TRUE(label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    label->setSelection(0, static_cast<int>(label->text().size()));
    EXPECT_EQ(label->selectedText(), shown) << "copied as it reads";
    EXPECT_FALSE(child<QLabel>(*row(locked), QStringLiteral("mountFolder"))->isVisible());
  }
}

}  // namespace
}  // namespace corvina
