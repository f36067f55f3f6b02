/*
 * Tests the form that creates a new vault, opened from the vaults page's create button and driven
 * by simulated typing and clicks. Entry holds what a person enters, with defaults that make a
 * complete valid form, and fill applies it field by field, so each test changes only what it
 * checks. The confirm button, the password count line and the mismatch line follow the fields as
 * they change. Submitting hands the data to the fake disk tool, whose gates, failures and recorded
 * calls show what was created and with which arguments. The model's preferences show what was
 * registered.
 */
#include "VaultViewTest.h"

#include "views/BusyIndicator.h"
#include "views/ElidedLabel.h"
#include "views/PasswordKindPicker.h"
#include "views/TextLabel.h"
#include "views/Texts.h"
#include "views/VaultForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace corvina {
namespace {

using lockcore::PasswordKind;
using lockcore::TextKey;

// What a person enters in the form.
struct Entry {
  // The defaults give a form that passes every rule, so each case names only the fields it breaks.
  QString name = QStringLiteral("Work");
  // When true, fill sets the location to the fixture's folder; false leaves no folder chosen.
  bool location = true;
  PasswordKind kind = PasswordKind::alphanumeric;
  QString password = QStringLiteral("abc123");
  QString confirmation = QStringLiteral("abc123");
  // When true, fill clicks the acknowledgement box once, which ticks it on a freshly opened form.
  bool understood = true;
};

class VaultFormTest : public VaultViewTest {
protected:
  VaultForm& openForm() {
    // showVaults runs only on the first call, so repeated openings within one test reuse the same
    // view.
    if (!view_) showVaults();
    QTest::mouseClick(page().createButton(), Qt::LeftButton);
    auto* form = openSheet<VaultForm>();
    EXPECT_NE(form, nullptr);
    return *form;
  }

  // The fixture's folder as text, the location every filled form uses.
  QString location() const { return QString::fromStdString(folder.path().string()); }

  void fill(VaultForm& form, const Entry& entry) {
    type(child<QLineEdit>(form, QStringLiteral("nameField")), entry.name);
    // The location is set directly rather than through the folder panel, which has its own test
    // below.
    if (entry.location) form.setLocation(location());
    child<PasswordKindPicker>(form, QStringLiteral("kindPicker"))->setKind(entry.kind);
    QTest::keyClicks(passwordField(form), entry.password);
    QTest::keyClicks(confirmationField(form), entry.confirmation);
    if (entry.understood) QTest::mouseClick(child<QCheckBox>(form, QStringLiteral("understoodToggle")), Qt::LeftButton);
  }

  static QLineEdit* passwordField(const VaultForm& form) {
    return child<QLineEdit>(form, QStringLiteral("passwordField"));
  }
  static QLineEdit* confirmationField(const VaultForm& form) {
    return child<QLineEdit>(form, QStringLiteral("confirmationField"));
  }
  static TextLabel* rule(const VaultForm& form) { return child<TextLabel>(form, QStringLiteral("passwordRule")); }
  static QWidget* mismatch(const VaultForm& form) { return child<QWidget>(form, QStringLiteral("passwordMismatch")); }
};

TEST_F(VaultFormTest, TheCreateButtonFollowsItsEnablingRules) {
  // Thirty is the longest password the rules accept; the next case adds one character to go over
  // it.
  const QString thirty(30, QLatin1Char('a'));
  const struct {
    const char* description;
    Entry entry;
    bool enabled;
  } cases[] = {
      {"everything given", {}, true},
      {"a name of blanks only", {.name = QStringLiteral("   ")}, false},
      {"no folder chosen", {.location = false}, false},
      {"30 characters", {.password = thirty, .confirmation = thirty}, true},
      {"31 characters", {.password = thirty + QLatin1Char('a'), .confirmation = thirty + QLatin1Char('a')}, false},
      {"a symbol in letters and digits",
       {.password = QStringLiteral("abc!"), .confirmation = QStringLiteral("abc!")},
       false},
      {"the same with symbols allowed",
       {.kind = PasswordKind::alphanumericSymbols,
        .password = QStringLiteral("abc!"),
        .confirmation = QStringLiteral("abc!")},
       true},
      {"letters for digits only", {.kind = PasswordKind::digits}, false},
      {"a confirmation that differs", {.confirmation = QStringLiteral("abc124")}, false},
      {"no confirmation", {.confirmation = QString()}, false},
      {"no password", {.password = QString(), .confirmation = QString()}, false},
      {"not acknowledged", {.understood = false}, false},
  };
  // The view is made before the loop, so openForm skips showVaults for every case.
  showVaults();
  for (const auto& [description, entry, enabled] : cases) {
    SCOPED_TRACE(description);
    VaultForm& form = openForm();
    // Each case starts on a new form, so nothing from the case before may leave the button
    // enabled.
    EXPECT_FALSE(form.confirmButton()->isEnabled()) << "an empty form";
    fill(form, entry);
    EXPECT_EQ(form.confirmButton()->isEnabled(), enabled);
    // Return creates only what may be created.
    QTest::keyClick(confirmationField(form), Qt::Key_Return);
    if (enabled) {
      // A submitted form closes on its own once creation ends and the model is no longer busy,
      // before the next case opens another.
      ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<VaultForm>() && !model_->busy(); }));
    } else {
      EXPECT_FALSE(form.isWorking());
      EXPECT_TRUE(form.isVisible());
      // A refused form is closed with Escape so that the next openForm finds only the new sheet.
      QTest::keyClick(&form, Qt::Key_Escape);
    }
    // Pending events are handled so the closing has finished before the next case looks for an
    // open sheet.
    fakes::drainEvents();
  }
  // Three cases are enabled (everything given, 30 characters, and symbols allowed), so the tool
  // sees exactly three create calls.
  EXPECT_EQ(platform.tool().count("create"), 3);
}

TEST_F(VaultFormTest, ThePasswordLineCountsCharactersAndTurnsOrangeWhenTheKindRefusesThePassword) {
  VaultForm& form = openForm();
  // The line is right when the rule shows the help text and the count reads the number, a blank
  // and the length text, e.g. "3 " followed by that text for "abc".
  const auto lineShows = [&](int count) {
    const QString counted = child<TextLabel>(form, QStringLiteral("passwordCount"))->text();
    return rule(form)->text() == textOf(*model_, TextKey::passwordHelp) &&
           counted == QStringLiteral("%1 ").arg(count) + textOf(*model_, TextKey::passwordLength);
  };
  // Checks on every call that the count label has the rule's tone, then returns that tone.
  const auto lineTone = [&] {
    const Tone tone = rule(form)->tone();
    EXPECT_EQ(child<TextLabel>(form, QStringLiteral("passwordCount"))->tone(), tone)
        << "the count shares the line's colour";
    return tone;
  };
  EXPECT_TRUE(lineShows(0));
  EXPECT_EQ(lineTone(), Tone::secondary) << "an empty password";

  QTest::keyClicks(passwordField(form), QStringLiteral("abc"));
  EXPECT_TRUE(lineShows(3));
  EXPECT_EQ(lineTone(), Tone::secondary);
  QTest::keyClicks(passwordField(form), QStringLiteral("!"));
  EXPECT_EQ(lineTone(), Tone::warning) << "a symbol for letters and digits";
  child<PasswordKindPicker>(form, QStringLiteral("kindPicker"))->setKind(PasswordKind::alphanumericSymbols);
  EXPECT_EQ(lineTone(), Tone::secondary) << "symbols allowed now";
  // 3 + 1 + 27 gives 31 characters, one more than allowed, so the tone turns to warning even
  // though the kind now allows every character typed.
  QTest::keyClicks(passwordField(form), QString(27, QLatin1Char('x')));
  EXPECT_TRUE(lineShows(31));
  EXPECT_EQ(lineTone(), Tone::warning) << "31 characters";

  // A character outside ASCII counts once however it is encoded, and no kind takes it.
  passwordField(form)->clear();
  // The lock emoji takes two UTF-16 units but counts once, so the line reads 2.
  type(passwordField(form), QStringLiteral("é🔒"));
  EXPECT_TRUE(lineShows(2));
  EXPECT_EQ(lineTone(), Tone::warning);
}

TEST_F(VaultFormTest, TheMismatchLineShowsOnlyForADifferentConfirmation) {
  VaultForm& form = openForm();
  QTest::keyClicks(passwordField(form), QStringLiteral("abc"));
  // With no confirmation typed the mismatch line stays hidden, even though nothing matches the
  // password yet.
  EXPECT_FALSE(mismatch(form)->isVisible()) << "no confirmation yet";
  QTest::keyClicks(confirmationField(form), QStringLiteral("ab"));
  // "ab" differs from "abc", so the line shows in the warning tone; adding "c" makes the two equal
  // and hides it.
  EXPECT_TRUE(mismatch(form)->isVisible());
  EXPECT_EQ(child<TextLabel>(form, QStringLiteral("passwordMismatch"))->tone(), Tone::warning);
  QTest::keyClicks(confirmationField(form), QStringLiteral("c"));
  EXPECT_FALSE(mismatch(form)->isVisible());
}

TEST_F(VaultFormTest, TheMismatchLineHasItsPlaceSoNothingMovesWhileTheConfirmationIsTyped) {
  VaultForm& form = openForm();
  const QWidget* toggle = child<QCheckBox>(form, QStringLiteral("understoodToggle"));
  const auto layout = [&] {
    // Pending layout requests are handled first so the position and height reflect the latest
    // change of visibility.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The checkbox position and the form's height would both shift if space for the line opened or
    // closed.
    return std::pair(toggle->mapTo(&form, QPoint(0, 0)), form.height());
  };
  QTest::keyClicks(passwordField(form), QStringLiteral("abc"));
  const auto matching = layout();
  QTest::keyClicks(confirmationField(form), QStringLiteral("ab"));
  ASSERT_TRUE(mismatch(form)->isVisible());
  // Showing the line leaves the layout as it was, because its space is kept while it is hidden.
  EXPECT_EQ(layout(), matching);
  QTest::keyClicks(confirmationField(form), QStringLiteral("c"));
  EXPECT_EQ(layout(), matching);
}

TEST_F(VaultFormTest, CreatingShowsProgressAtOnceThenRegistersTheVaultAndCloses) {
  VaultForm& form = openForm();
  // Before any folder is chosen the path label shows a dash.
  EXPECT_EQ(child<ElidedLabel>(form, QStringLiteral("locationPath"))->fullText(), QStringLiteral("—"));
  EXPECT_EQ(child<QComboBox>(form, QStringLiteral("capacityPicker"))->currentText(), QStringLiteral("10 GB"));
  // The name has blanks around it; both the registered name and the image name come out trimmed.
  fill(form, {.name = QStringLiteral("  My Files 2 "),
              .kind = PasswordKind::digits,
              .password = QStringLiteral("2580"),
              .confirmation = QStringLiteral("2580")});
  // Index 3 of the capacity list is what reaches the tool as "50g" below.
  child<QComboBox>(form, QStringLiteral("capacityPicker"))->setCurrentIndex(3);
  EXPECT_EQ(child<ElidedLabel>(form, QStringLiteral("locationPath"))->fullText(), location());

  // Holding the next create call keeps the form working while the test looks at its state.
  const auto gate = platform.tool().holdNext("create");
  QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
  EXPECT_TRUE(form.isWorking());
  EXPECT_TRUE(child<BusyIndicator>(form, QString())->isVisible());
  EXPECT_FALSE(child<QLineEdit>(form, QStringLiteral("nameField"))->isEnabled());
  EXPECT_EQ(passwordField(form)->text(), QString()) << "the password is taken at once";
  EXPECT_EQ(confirmationField(form)->text(), QString());
  ASSERT_TRUE(fakes::spinUntil([&] { return gate->entered(); }));
  // Once the call is inside the tool, the page's create button is disabled as well, not only the
  // form.
  EXPECT_FALSE(page().createButton()->isEnabled()) << "the window's vault actions wait";
  gate->release();

  ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<VaultForm>(); }));
  // The image name follows VaultContainer's mapping: each inner blank becomes one underscore,
  // giving My_Files_2.
  const std::string image = folder.path() / ".Tessary-My_Files_2.sparsebundle";
  ASSERT_EQ(model_->preferences().vaults.size(), 1U);
  const lockcore::Vault& vault = model_->preferences().vaults.front();
  EXPECT_EQ(vault.name, "My Files 2");
  EXPECT_EQ(vault.path, image);
  EXPECT_EQ(vault.passwordKind, PasswordKind::digits);
  EXPECT_EQ(platform.tool().password(image), "2580");
  const auto created = platform.tool().invocations();
  const auto create = std::ranges::find_if(created, [](const auto& run) { return run.verb() == "create"; });
  ASSERT_NE(create, created.end());
  // In the recorded create call, argument 2 is the capacity and argument 8 is the trimmed vault
  // name.
  EXPECT_EQ(create->arguments[2], "50g");
  EXPECT_EQ(create->arguments[8], "My Files 2");
  EXPECT_FALSE(model_->alert());
}

TEST_F(VaultFormTest, NamesThatMapAlikeEachGetTheirOwnImage) {
  // A record whose image has gone keeps its name taken as well.
  Preferences preferences;
  // The record takes "-2" although no image exists at its path; the path in the record alone
  // counts as taken.
  preferences.vaults.push_back(
      lockcore::Vault::make("Gone", folder.path() / ".Tessary-__-2.sparsebundle", std::nullopt));
  seed(preferences);
  // Both names map to two underscores: the first gets the plain name, and the second skips -2,
  // held by "Gone", and gets -3.
  for (const QString& name : {QStringLiteral("仕事"), QStringLiteral("家族")}) {
    SCOPED_TRACE(name.toStdString());
    VaultForm& form = openForm();
    fill(form, {.name = name});
    QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(fakes::spinUntil([&] { return !openSheet<VaultForm>() && !model_->busy(); }));
    EXPECT_FALSE(model_->alert());
  }
  const auto& vaults = model_->preferences().vaults;
  ASSERT_EQ(vaults.size(), 3U);
  // Index 0 is the seeded "Gone" record, and the new vaults follow in the order they were created.
  EXPECT_EQ(vaults[1].name, "仕事");
  EXPECT_EQ(vaults[1].path, folder.path() / ".Tessary-__.sparsebundle");
  EXPECT_EQ(vaults[2].name, "家族");
  EXPECT_EQ(vaults[2].path, folder.path() / ".Tessary-__-3.sparsebundle");
  EXPECT_TRUE(platform.tool().exists(vaults[2].path));
}

TEST_F(VaultFormTest, AFailedCreationKeepsTheFormButEmptiesThePasswordFields) {
  // Every create call fails, so the form goes back from working to idle with an alert instead of
  // closing.
  platform.tool().failVerb("create");
  VaultForm& form = openForm();
  fill(form, {.name = QStringLiteral("Work"),
              .kind = PasswordKind::letters,
              .password = QStringLiteral("abc"),
              .confirmation = QStringLiteral("abc")});
  // Index 0 is the smallest capacity, "1 GB", which is checked below to survive the failure.
  child<QComboBox>(form, QStringLiteral("capacityPicker"))->setCurrentIndex(0);
  QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(fakes::spinUntil([&] { return !form.isWorking(); }));

  EXPECT_EQ(model_->alert(), TextKey::operationFailed);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(child<QLineEdit>(form, QStringLiteral("nameField"))->text(), QStringLiteral("Work"));
  EXPECT_EQ(child<QComboBox>(form, QStringLiteral("capacityPicker"))->currentText(), QStringLiteral("1 GB"));
  EXPECT_EQ(form.location(), location());
  EXPECT_EQ(child<PasswordKindPicker>(form, QStringLiteral("kindPicker"))->kind(), PasswordKind::letters);
  EXPECT_TRUE(child<QCheckBox>(form, QStringLiteral("understoodToggle"))->isChecked());
  // Only the password and its confirmation are emptied, and with them gone the button is disabled
  // again.
  EXPECT_EQ(passwordField(form)->text(), QString());
  EXPECT_EQ(confirmationField(form)->text(), QString());
  EXPECT_FALSE(form.confirmButton()->isEnabled());
  EXPECT_TRUE(model_->preferences().vaults.empty());
}

TEST_F(VaultFormTest, WhileAnotherOperationRunsNothingIsCreatedAndTheFormStays) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  VaultForm& form = openForm();
  fill(form, {.name = QStringLiteral("Later")});
  // The gate on the tool's info call keeps the lock pending, so the model stays busy while the
  // form is submitted.
  const auto gate = platform.tool().holdNext("info");
  fakes::Running<bool> locking(model_->lock(vault));
  ASSERT_TRUE(model_->busy());

  // With the model busy the form does not start working, yet the password field is still emptied.
  QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
  EXPECT_FALSE(form.isWorking());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(passwordField(form)->text(), QString());
  gate->release();
  // Waiting for the lock's result lets that operation finish before the create calls are counted.
  locking.result();
  EXPECT_EQ(platform.tool().count("create"), 0);
  EXPECT_FALSE(model_->alert());
}

TEST_F(VaultFormTest, EscapeCancelsOnlyWhileNotWorking) {
  // A failing create brings the form back to idle instead of closing it, so Escape can be tried
  // again afterwards.
  platform.tool().failVerb("create");
  VaultForm& form = openForm();
  fill(form, {});
  const auto gate = platform.tool().holdNext("create");
  QTest::mouseClick(form.confirmButton(), Qt::LeftButton);
  // Escape and close during the work are both ignored, and cancel is disabled.
  QTest::keyClick(&form, Qt::Key_Escape);
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.cancelButton()->isEnabled());
  gate->release();
  ASSERT_TRUE(fakes::spinUntil([&] { return !form.isWorking(); }));
  // The alert left by the failed create is cleared before the idle Escape is tried.
  model_->clearAlert();

  // Typing again shows the form is idle and editable before Escape closes it.
  QTest::keyClicks(passwordField(form), QStringLiteral("again"));
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(openSheet<VaultForm>());
  // The view no longer reports the create form as shown.
  EXPECT_FALSE(view_->isShowingCreate());
}

TEST_F(VaultFormTest, TheFolderPanelSetsTheLocationOnlyWhenConfirmed) {
  VaultForm& form = openForm();
  const std::filesystem::path chosen = folder.path() / "Private";
  std::filesystem::create_directory(chosen);

  // Opens the folder panel with the choose button and finds it among the form's children. It
  // checks the accept label and, while no location is set, that the panel starts in the home
  // folder, then points it at the Private folder.
  const auto panel = [&] {
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("chooseButton")), Qt::LeftButton);
    QFileDialog* shown = nullptr;
    // More than one panel with this name may be among the children, and the visible one is taken
    // as the one just opened.
    for (QFileDialog* each : form.findChildren<QFileDialog*>(QStringLiteral("locationPanel"))) {
      if (each->isVisible()) shown = each;
    }
    EXPECT_NE(shown, nullptr);
    if (shown) {
      EXPECT_EQ(shown->labelText(QFileDialog::Accept), textOf(*model_, TextKey::choose));
      if (!form.location()) {
        EXPECT_EQ(shown->directory().absolutePath(), QDir::homePath());
      }
      shown->setDirectory(QString::fromStdString(chosen.string()));
    }
    return shown;
  };
  // Escape closes the panel without choosing, so the form still has no location and shows the
  // dash.
  QTest::keyClick(panel(), Qt::Key_Escape);
  EXPECT_FALSE(form.location());
  EXPECT_EQ(child<ElidedLabel>(form, QStringLiteral("locationPath"))->fullText(), QStringLiteral("—"));

  QFileDialog* confirmed = panel();
  const QList<QAbstractButton*> buttons = confirmed->findChild<QDialogButtonBox*>()->buttons();
  // The accept button is found by the choose text that the panel's label was set to.
  const auto choose = std::ranges::find_if(
      buttons, [&](const QAbstractButton* button) { return button->text() == textOf(*model_, TextKey::choose); });
  ASSERT_NE(choose, buttons.end());
  QTest::mouseClick(*choose, Qt::LeftButton);
  EXPECT_EQ(form.location(), QString::fromStdString(chosen.string()));
  // The label may shorten the path for display, so its tooltip is checked for the full value.
  EXPECT_EQ(child<ElidedLabel>(form, QStringLiteral("locationPath"))->toolTip(),
            QString::fromStdString(chosen.string()));
}

}  // namespace
}  // namespace corvina
