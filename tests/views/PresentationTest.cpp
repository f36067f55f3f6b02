/*
 * Tests how the content view shows the model's alerts, confirmation boxes and sheets. Each test
 * seeds preferences or the fake platform and shows the view through the ViewTest fixture. It then
 * drives the model or the widgets with QTest and checks the box, the sheet or the model state that
 * results. Box texts are compared after withoutPhraseJoiners, because Japanese text may carry word
 * joiners for line breaking. Several tests swap sheet makers in a SheetFactory for PlainSheet, so
 * that a sheet's presence can be checked without its real form. Tests that leave a box open close
 * it and drain events, so no window outlives the test.
 */
#include "ViewTest.h"

#include "views/AppAuthenticationForm.h"
#include "views/AppConsentSheet.h"
#include "views/ApplicationIcon.h"
#include "views/PhraseBreaks.h"
#include "views/Sheet.h"
#include "views/Texts.h"
#include "views/Theme.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace corvina {
namespace {

using lockcore::TextKey;

class PresentationTest : public ViewTest {
protected:
  // Returns the first visible PlainSheet among all of the view's descendants, or nullptr. Sheets
  // that still exist but are hidden, such as one just dismissed and not yet deleted, are skipped,
  // so a test sees only what is on screen.
  static PlainSheet* visibleSheet(const ContentView& view) {
    for (PlainSheet* sheet : view.findChildren<PlainSheet*>()) {
      if (sheet->isVisible()) return sheet;
    }
    return nullptr;
  }

  // Finds a button by object name inside a dialog; the confirmation tests reach "confirmButton"
  // and "cancelButton" this way.
  static QPushButton* button(QWidget* dialog, const QString& name) { return child<QPushButton>(*dialog, name); }
};

TEST_F(PresentationTest, TheAlertShowsTheModelsMessageAndAnyDismissalClearsIt) {
  // Three ways of closing the box: its single button, Escape, and close(). Each one must clear the
  // model's alert and make the view drop the box.
  const struct {
    const char* description;
    std::function<void(QMessageBox&)> dismiss;
  } dismissals[] = {
      {"the close button", [](QMessageBox& box) { QTest::mouseClick(box.buttons().front(), Qt::LeftButton); }},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
      {"the window's close button", [](QMessageBox& box) { box.close(); }},
  };
  ContentView& view = show();
  for (const auto& [description, dismiss] : dismissals) {
    SCOPED_TRACE(description);
    // Every pass sets the alert again, so each dismissal acts on a freshly shown box.
    model_->setAlert(TextKey::lockFailed);
    QMessageBox* box = view.alertBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(withoutPhraseJoiners(box->text()), textOf(*model_, TextKey::lockFailed));
    // The alert offers exactly one button, labelled with the close text.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), textOf(*model_, TextKey::close));

    // A later failure replaces the text of the one shown.
    model_->setAlert(TextKey::quitFailed);
    // The same pointer is expected: a second alert rewrites the open box rather than opening
    // another.
    EXPECT_EQ(view.alertBox(), box);
    EXPECT_EQ(withoutPhraseJoiners(box->text()), textOf(*model_, TextKey::quitFailed));

    dismiss(*box);
    // A dismissal by any route clears the model's alert, not only the box on screen.
    EXPECT_FALSE(model_->alert());
    EXPECT_EQ(view.alertBox(), nullptr);
    // Draining events lets queued work, such as the box's deferred deletion, finish before the
    // next pass opens a new one.
    fakes::drainEvents();
  }
}

TEST_F(PresentationTest, ALockFailureNamesAFewHoldersAndCountsTheRest) {
  ContentView& view = show();
  const lockcore::Language language = model_->currentLanguage();
  // Builds one expected holder line, "<name> (<process ID label> <pid>)"; for example, "bash" with
  // 41 gives "bash (" + label + " 41)".
  const auto holder = [&](const char* name, pid_t pid) {
    return QStringLiteral("%1 (%2 %3)").arg(QString::fromUtf8(name), textOf(language, TextKey::processID)).arg(pid);
  };
  model_->setLockFailure({{QStringLiteral("bash"), 41}, {QStringLiteral("テキストエディタ"), 42}});
  QMessageBox* box = view.alertBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(withoutPhraseJoiners(box->text()), textOf(*model_, TextKey::lockFailed));
  EXPECT_EQ(withoutPhraseJoiners(box->informativeText()),
            QStringList({textOf(language, TextKey::vaultHeldBy), holder("bash", 41), holder("テキストエディタ", 42)})
                .join(QLatin1Char('\n')));

  // With five holders only the first three are named, and the rest are counted: 5 − 3 = 2 gives
  // the last line "<more holders label>: 2". The heading line always comes first, and the lines
  // are joined by newlines.
  model_->setLockFailure({{QStringLiteral("a"), 1},
                          {QStringLiteral("b"), 2},
                          {QStringLiteral("c"), 3},
                          {QStringLiteral("d"), 4},
                          {QStringLiteral("e"), 5}});
  EXPECT_EQ(withoutPhraseJoiners(box->informativeText()),
            QStringList({textOf(language, TextKey::vaultHeldBy), holder("a", 1), holder("b", 2), holder("c", 3),
                         textOf(language, TextKey::moreVaultHolders) + QStringLiteral(": 2")})
                .join(QLatin1Char('\n')));

  // Nothing found, or another alert: no list.
  model_->setLockFailure({});
  // An empty holder list leaves the informative text empty instead of showing only the heading.
  EXPECT_TRUE(withoutPhraseJoiners(box->informativeText()).isEmpty());
  model_->setLockFailure({{QStringLiteral("bash"), 41}});
  // Holders are set and then replaced by a plain alert; the list must not carry over to the new
  // message.
  model_->setAlert(TextKey::quitFailed);
  EXPECT_TRUE(withoutPhraseJoiners(box->informativeText()).isEmpty());
  box->close();
  fakes::drainEvents();
}

TEST_F(PresentationTest, AFolderNoFileManagerOpenedIsShownAsPlainSelectableText) {
  ContentView& view = show();
  // The path contains HTML tags. If the label rendered rich text, the tags would disappear and the
  // comparison with the raw string would fail.
  const QString mountFolder = QStringLiteral("/home/ana/Vaults/<b>Private</b> 2");
  model_->setOpenFailure(mountFolder);
  QMessageBox* box = view.alertBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(withoutPhraseJoiners(box->text()), textOf(*model_, TextKey::noFileManager));
  EXPECT_EQ(withoutPhraseJoiners(box->informativeText()), mountFolder);
  // QMessageBox keeps its informative text in a label with this object name, so the test can check
  // that label's format and interaction flags.
  const auto* details = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->textFormat(), Qt::PlainText);
  EXPECT_TRUE(details->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

  // The holders of a lock failure are read, not selected.
  model_->setLockFailure({{QStringLiteral("<i>bash</i>"), 41}});
  // The same label is reused for a lock failure. It stays plain text, so the italic tags show
  // literally, but it stops being selectable.
  EXPECT_EQ(details->textFormat(), Qt::PlainText);
  EXPECT_FALSE(details->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
  box->close();
  fakes::drainEvents();
}

TEST_F(PresentationTest, AnAlertStaysAboveASheetThatOpensAfterIt) {
  SheetFactory sheets = standardSheets();
  // Replacing the vault form with a PlainSheet lets visibleSheet find what showCreate presents.
  sheets.vaultForm = [](AppModel& model, QWidget* parent) { return new PlainSheet(model, parent); };
  ContentView& view = show(sheets);
  model_->setAlert(TextKey::lockFailed);
  QMessageBox* box = view.alertBox();
  ASSERT_NE(box, nullptr);
  view.showCreate();
  PlainSheet* sheet = visibleSheet(view);
  ASSERT_NE(sheet, nullptr);
  // The open alert is reparented to the sheet that opens after it, which keeps it above the sheet.
  // It is still the same box and stays visible.
  EXPECT_EQ(box->parentWidget(), sheet);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(view.alertBox(), box);
  box->close();
  fakes::drainEvents();
}

TEST_F(PresentationTest, AnAlertOverASheetOutlivesIt) {
  SheetFactory sheets = standardSheets();
  sheets.vaultForm = [](AppModel& model, QWidget* parent) { return new PlainSheet(model, parent); };
  ContentView& view = show(sheets);
  view.showCreate();
  model_->setAlert(TextKey::operationFailed);
  ASSERT_NE(view.alertBox(), nullptr);

  PlainSheet* sheet = visibleSheet(view);
  ASSERT_NE(sheet, nullptr);
  // The sheet is dismissed while the alert opened over it is still up.
  sheet->dismiss();
  ASSERT_NE(view.alertBox(), nullptr);
  EXPECT_TRUE(view.alertBox()->isVisible());
  // A second check after draining events makes sure the box also survives the sheet's queued
  // teardown, not just the dismiss call itself.
  fakes::drainEvents();
  ASSERT_NE(view.alertBox(), nullptr);
  EXPECT_TRUE(view.alertBox()->isVisible());
}

TEST_F(PresentationTest, ConfirmingRemovalClearsTheFieldBeforeTheRemovalStarts) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  ContentView& view = show();

  std::optional<bool> clearedWhenBusy;
  // Records, at the first moment the model turns busy, whether the view had already cleared its
  // pending removal. Later busy changes are ignored because the optional is then set.
  QObject::connect(model_.get(), &AppModel::busyChanged, [&] {
    if (model_->busy() && !clearedWhenBusy) clearedWhenBusy = !view.removing().has_value();
  });
  view.confirmRemoval(vault);
  EXPECT_EQ(view.removing(), vault);
  QMessageBox* box = view.confirmationBox();
  ASSERT_NE(box, nullptr);
  // It names the vault.
  EXPECT_EQ(withoutPhraseJoiners(box->text()),
            textOf(*model_, TextKey::remove) + QStringLiteral("\n") + fromUtf8(vault.name));
  EXPECT_EQ(withoutPhraseJoiners(box->informativeText()), textOf(*model_, TextKey::removeHelp));
  EXPECT_EQ(button(box, QStringLiteral("confirmButton"))->text(), textOf(*model_, TextKey::remove));
  EXPECT_EQ(button(box, QStringLiteral("cancelButton"))->text(), textOf(*model_, TextKey::cancel));

  QTest::mouseClick(button(box, QStringLiteral("confirmButton")), Qt::LeftButton);
  // The pending removal is cleared as soon as the button is clicked, before the asynchronous
  // removal completes.
  EXPECT_FALSE(view.removing());
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->preferences().vaults.empty() && !model_->busy(); }));
  // True here means the field was empty by the time the removal started, not merely by the end.
  EXPECT_EQ(clearedWhenBusy, true);
}

TEST_F(PresentationTest, AConfirmationsHelpTextReadsAsAParagraphInEveryLanguage) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  ContentView& view = show();
  for (const char* language : {"ja", "zh-Hant", "zh-Hans", "ko"}) {
    SCOPED_TRACE(language);
    model_->setLanguage(QString::fromLatin1(language));
    view.confirmDeletion(vault);
    QMessageBox* box = view.confirmationBox();
    ASSERT_NE(box, nullptr);
    // adjustSize lays the box out, so the help label has its real wrapped height before it is
    // measured.
    box->adjustSize();
    const auto* help = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(help, nullptr);
    QFont font = help->font();
    // Line spacing is measured in the family the theme picks for the current language, matching
    // the font the help text is expected to use.
    font.setFamilies({Theme::fontFamily(model_->currentLanguage())});
    // A bound of 3.5 line spacings accepts three lines but not four; with a spacing of 20 px the
    // limit is 70 px, so 60 passes and 80 fails.
    EXPECT_LT(help->height(), 3.5 * QFontMetrics(font).lineSpacing()) << "three lines at most";
    // Escape closes the box before the next language opens another.
    QTest::keyClick(box, Qt::Key_Escape);
    fakes::drainEvents();
  }
}

TEST_F(PresentationTest, DismissingAConfirmationStartsNothing) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  ContentView& view = show();
  // The fake tool's invocation count is taken up front, so the final check can prove that no
  // dismissal ran the tool.
  const auto runs = platform.tool().invocations().size();

  view.confirmDeletion(vault);
  EXPECT_EQ(view.deleting(), vault);
  QMessageBox* deletion = view.confirmationBox();
  ASSERT_NE(deletion, nullptr);
  EXPECT_EQ(withoutPhraseJoiners(deletion->text()), textOf(*model_, TextKey::deleteVault) + QStringLiteral("\nWork"));
  EXPECT_EQ(withoutPhraseJoiners(deletion->informativeText()), textOf(*model_, TextKey::deleteVaultHelp));
  // Return lands on Cancel: nothing is deleted by accident.
  QTest::keyClick(deletion, Qt::Key_Return);
  // Return cancels and clears the pending deletion.
  EXPECT_FALSE(view.deleting());
  fakes::drainEvents();

  view.confirmRemoval(vault);
  EXPECT_EQ(view.removing(), vault);
  QMessageBox* removal = view.confirmationBox();
  ASSERT_NE(removal, nullptr);
  EXPECT_TRUE(withoutPhraseJoiners(removal->text()).startsWith(textOf(*model_, TextKey::remove)));
  QTest::keyClick(removal, Qt::Key_Escape);
  EXPECT_FALSE(view.removing());
  fakes::drainEvents();

  // The dialog's own close button answers neither question with yes.
  const struct {
    const char* description;
    std::function<void()> ask;
    std::function<bool()> asking;
  } closed[] = {
      {"deletion", [&] { view.confirmDeletion(vault); }, [&] { return view.deleting().has_value(); }},
      {"removal", [&] { view.confirmRemoval(vault); }, [&] { return view.removing().has_value(); }},
  };
  for (const auto& [description, ask, asking] : closed) {
    SCOPED_TRACE(description);
    ask();
    ASSERT_NE(view.confirmationBox(), nullptr);
    view.confirmationBox()->close();
    EXPECT_FALSE(asking());
    fakes::drainEvents();
  }

  // After every dismissal the model is idle, the vault is still listed, the tool ran no more
  // times, and the vault's files remain.
  EXPECT_FALSE(model_->busy());
  EXPECT_EQ(model_->preferences().vaults.size(), 1U);
  EXPECT_EQ(platform.tool().invocations().size(), runs);
  EXPECT_TRUE(platform.tool().exists(vault.path));
}

TEST_F(PresentationTest, TheConsentSheetAddsTheAppOnlyAfterItHasClosed) {
  seedAppPassword();
  ContentView& view = show();
  unlockWindow();
  const RestrictedApp app = restrictable(QStringLiteral("Editor"));

  std::optional<bool> consentOpenWhenAsked;
  // Records, when an authentication request first appears, whether the consent sheet was still
  // open. The expected false shows the request comes only after the sheet has closed.
  QObject::connect(&model_->appPassword(), &AppPassword::authenticationRequestChanged, [&] {
    if (model_->appPassword().authenticationRequest() && !consentOpenWhenAsked) {
      consentOpenWhenAsked = view.consentSheet() != nullptr && view.consentSheet()->isVisible();
    }
  });

  view.offerApp(app);
  AppConsentSheet* sheet = view.consentSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(view.appCandidate(), app);
  EXPECT_EQ(sheet->confirmButton()->text(), textOf(*model_, TextKey::acknowledge));

  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  // Confirming clears both the candidate and the pending app at once; the authentication sheet
  // follows asynchronously, so the test spins for it.
  EXPECT_FALSE(view.appCandidate());
  EXPECT_FALSE(view.pendingApp());
  ASSERT_TRUE(fakes::spinUntil([&] { return view.authenticationSheet() != nullptr; }));
  EXPECT_EQ(consentOpenWhenAsked, false);

  AppAuthenticationForm* authentication = view.authenticationSheet();
  QTest::keyClicks(child<QLineEdit>(*authentication, QStringLiteral("passwordField")), kAppPassword);
  QTest::keyClick(authentication, Qt::Key_Return);
  // Submitting the app password is what adds the app, and the authentication sheet then goes away.
  ASSERT_TRUE(fakes::spinUntil([&] { return model_->preferences().apps.size() == 1; }));
  EXPECT_EQ(model_->preferences().apps.front(), app);
  EXPECT_TRUE(fakes::spinUntil([&] { return view.authenticationSheet() == nullptr; }));
}

// Drawn as the sheet shows it, without the widget's background.
QImage drawn(const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST_F(PresentationTest, AnAppWithoutAnIconOfItsOwnShowsAGenericProgramIcon) {
  // Reference image: the bundled generic icon drawn at 32×32 in ARGB32, the same way drawn()
  // renders each case.
  const QImage generic = drawn(QIcon(QStringLiteral(":/icons/application.svg")));
  ASSERT_FALSE(generic.isNull());
  // An empty name, a name in no icon theme, and a file that does not exist must each fall back to
  // the generic icon, pixel for pixel.
  for (const QString& iconName :
       {QString(), QStringLiteral("org.example.NotInAnyTheme"), QString::fromStdString(folder / "gone.png")}) {
    SCOPED_TRACE(iconName.toStdString());
    EXPECT_EQ(drawn(ApplicationIcon::icon(iconName)), generic);
  }
}

TEST_F(PresentationTest, TheConsentSheetShowsTheAppsOwnIcon) {
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // The icon is a solid red 32×32 PNG in the test folder, set as the app's catalog icon name.
  const QString iconFile = QString::fromStdString(folder / "editor.png");
  ASSERT_TRUE(red.save(iconFile));
  RestrictedApp app = restrictable(QStringLiteral("Editor"));
  ApplicationEntry entry = *platform.catalog().read(app.path);
  entry.iconName = iconFile;
  platform.catalog().addEntry(entry);

  seedAppPassword();
  ContentView& view = show();
  unlockWindow();
  view.offerApp(app);
  ASSERT_NE(view.consentSheet(), nullptr);
  auto* icon = child<ApplicationIcon>(*view.consentSheet(), QStringLiteral("applicationIcon"));
  ASSERT_NE(icon, nullptr);
  const QImage shown = icon->grab().toImage();
  // Sampling only the centre keeps anything drawn around the icon, such as the widget's margins,
  // out of the check.
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
}

TEST_F(PresentationTest, CancellingTheConsentSheetAddsNothing) {
  seedAppPassword();
  ContentView& view = show();
  unlockWindow();
  view.offerApp(restrictable(QStringLiteral("Editor")));
  AppConsentSheet* sheet = view.consentSheet();
  ASSERT_NE(sheet, nullptr);

  QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
  fakes::drainEvents();
  EXPECT_EQ(view.consentSheet(), nullptr);
  EXPECT_FALSE(view.appCandidate());
  EXPECT_FALSE(view.pendingApp());
  // Cancelling raises no authentication request, so no password is asked for and no app is stored.
  EXPECT_FALSE(model_->appPassword().authenticationRequest());
  EXPECT_TRUE(model_->preferences().apps.empty());
}

TEST_F(PresentationTest, TheFactorySheetsFollowTheirFields) {
  Preferences preferences;
  const lockcore::Vault vault = seedVault(preferences, "Work");
  seed(preferences);
  SheetFactory sheets = standardSheets();
  sheets.vaultForm = [](AppModel& model, QWidget* parent) { return new PlainSheet(model, parent); };
  sheets.unlockForm = [](AppModel& model, const lockcore::Vault&, QWidget* parent) {
    return new PlainSheet(model, parent);
  };
  sheets.passwordEditor = [](AppModel& model, const PasswordTarget&, QWidget* parent) {
    return new PlainSheet(model, parent);
  };
  ContentView& view = show(sheets);

  // For each maker, one action opens its sheet and one predicate checks that the view's state
  // shows it. Escape on the PlainSheet must clear that state and hide the sheet.
  const struct {
    const char* description;
    std::function<void()> open;
    std::function<bool()> presented;
  } cases[] = {
      {"vault form", [&] { view.showCreate(); }, [&] { return view.isShowingCreate(); }},
      {"unlock form", [&] { view.showUnlock(vault); }, [&] { return view.unlocking() == vault; }},
      {"password editor", [&] { view.editPassword(PasswordTarget::vault(vault)); },
       [&] { return view.passwordTarget() == PasswordTarget::vault(vault); }},
  };
  for (const auto& [description, open, presented] : cases) {
    SCOPED_TRACE(description);
    open();
    EXPECT_TRUE(presented());
    PlainSheet* shown = visibleSheet(view);
    ASSERT_NE(shown, nullptr);
    QTest::keyClick(shown, Qt::Key_Escape);
    EXPECT_FALSE(presented());
    EXPECT_EQ(visibleSheet(view), nullptr);
  }
}

TEST_F(PresentationTest, TheConsentAndThePasswordSheetsComeFromTheFactoryAndAreDroppedWithoutAMaker) {
  seedAppPassword();
  const SheetFactory standard = standardSheets();
  std::vector<std::string> made;
  SheetFactory sheets = standard;
  // Both makers wrap the standard ones and log each call to made. The expected list fixes which
  // makers had run, and in what order, by the time the consent sheet appears.
  sheets.consentSheet = [&](AppModel& model, const RestrictedApp& candidate, QWidget* parent) {
    made.emplace_back("consent");
    return standard.consentSheet(model, candidate, parent);
  };
  sheets.authenticationForm = [&](AppModel& model, const AuthenticationRequest& request, QWidget* parent) {
    made.emplace_back("authentication");
    return standard.authenticationForm(model, request, parent);
  };
  ContentView& view = show(sheets);
  unlockWindow();
  view.offerApp(restrictable(QStringLiteral("Editor")));
  ASSERT_NE(view.consentSheet(), nullptr);
  EXPECT_EQ(made, (std::vector<std::string>{"authentication", "consent"}));
  QTest::mouseClick(view.consentSheet()->cancelButton(), Qt::LeftButton);
  fakes::drainEvents();

  // Without a maker, the offer is not made at all.
  sheets.consentSheet = nullptr;
  // A second view built from the factory without a consent maker.
  ContentView& bare = show(sheets);
  bare.offerApp(restrictable(QStringLiteral("Editor")));
  EXPECT_EQ(bare.consentSheet(), nullptr);
  // No candidate is kept either, so nothing waits for a sheet that cannot be made.
  EXPECT_FALSE(bare.appCandidate());
}

}  // namespace
}  // namespace corvina
