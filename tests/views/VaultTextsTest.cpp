/*
 * Checks that every text on the vaults page and on four sheets comes from the current language's
 * text table or from a vault's own data, in every language. The fixture's expectTextsIn builds a
 * set of allowed texts from the table and the model's vaults. It then checks each label, button,
 * accessible name, placeholder, picker item and action under the widget against that set. The test
 * seeds a locked vault, an unlocked one, and one added straight to the preferences, so that rows
 * in different states show their texts.
 */
#include "VaultViewTest.h"

#include "views/PhraseBreaks.h"
#include "views/ElidedLabel.h"
#include "views/PasswordEditor.h"
#include "views/Texts.h"
#include "views/UnlockForm.h"
#include "views/VaultForm.h"

#include "LockCore/Language.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <functional>
#include <set>

namespace corvina {
namespace {

using lockcore::Language;
using lockcore::TextKey;

class VaultTextsTest : public VaultViewTest {
protected:
  // Every text shown in the widget is from the text table in the language, a vault's own name or
  // path or folder, or a number with a unit ("10 GB", "3 <characters>").
  void expectTextsIn(const QWidget& widget, Language language) const {
    // The dash is allowed on its own, besides the table texts.
    std::set<QString> allowed{QStringLiteral("—")};
    for (const TextKey key : lockcore::kAllTextKeys) allowed.insert(textOf(language, key));
    for (const lockcore::Vault& vault : model_->preferences().vaults) {
      allowed.insert(fromUtf8(vault.name));
      allowed.insert(fromUtf8(vault.path));
      // Only vaults the model reports as attached add a folder, such as the unlocked one here.
      if (const auto mountPoint = model_->mountPoint(vault)) allowed.insert(fromUtf8(*mountPoint));
    }
    // "10 GB" captures "GB", which is allowed as is; "3 characters" passes only if "characters" is
    // itself a table text.
    const QRegularExpression counted(QStringLiteral("^\\d+ (.+)$"));
    const auto check = [&](QString shown, const char* where) {
      // Rich text is reduced to its plain text, so markup such as "<b>" is not compared.
      if (shown.contains(QLatin1Char('<'))) shown = QTextDocumentFragment::fromHtml(shown).toPlainText();
      if (shown.isEmpty() || allowed.contains(shown)) return;
      const QRegularExpressionMatch match = counted.match(shown);
      EXPECT_TRUE(match.hasMatch() &&
                  (match.captured(1) == QStringLiteral("GB") || allowed.contains(match.captured(1))))
          << where << ": " << shown.toStdString();
    };
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
      // Visibility is judged relative to the widget, so labels hidden inside it are skipped even
      // when the widget is not on screen.
      if (!label->isVisibleTo(&widget)) continue;
      const auto* elided = qobject_cast<const ElidedLabel*>(label);
      // An elided label is checked by its full text, since the shown text may be cut short; other
      // labels lose their phrase joiners first.
      check(elided ? elided->fullText() : withoutPhraseJoiners(label->text()), "label");
    }
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>()) {
      if (button->isVisibleTo(&widget)) check(button->text(), "button");
      // Accessible names are checked even on hidden buttons, as assistive tools can still read
      // them.
      if (!button->accessibleName().isEmpty()) check(button->accessibleName(), "accessible name");
    }
    // Placeholders and picker items are checked whether or not they are visible.
    for (const QLineEdit* field : widget.findChildren<QLineEdit*>()) check(field->placeholderText(), "placeholder");
    for (const QComboBox* picker : widget.findChildren<QComboBox*>()) {
      for (int item = 0; item < picker->count(); ++item) check(picker->itemText(item), "picker item");
    }
    for (const QAction* action : widget.findChildren<QAction*>()) check(action->text(), "menu item");
  }
};

TEST_F(VaultTextsTest, ThePageAndEverySheetSpeakTheCurrentLanguageAfterEachChange) {
  Preferences preferences;
  const lockcore::Vault locked = seedVault(preferences, "Locked");
  const lockcore::Vault unlocked = seedVault(preferences, "Unlocked");
  preferences.vaults.push_back(lockcore::Vault::make("Gone", folder / ".Gone.sparsebundle", std::nullopt));
  seed(preferences);
  platform.tool().attachExternally(unlocked.path);
  ContentView& view = showVaults();
  refreshNow();

  const struct {
    const char* description;
    std::function<void()> open;
  } sheets[] = {
      {"vault form", [&] { view.showCreate(); }},
      {"unlock form", [&] { view.showUnlock(locked); }},
      {"vault password editor", [&] { view.editPassword(PasswordTarget::vault(locked)); }},
      {"app password editor", [&] { view.editPassword(PasswordTarget::application()); }},
  };
  for (const Language language : lockcore::kAllLanguages) {
    SCOPED_TRACE(std::string(lockcore::rawValue(language)));
    model_->setLanguage(fromUtf8(lockcore::rawValue(language)));
    expectTextsIn(page(), language);
    for (const auto& [description, open] : sheets) {
      SCOPED_TRACE(description);
      open();
      auto* sheet = openSheet<Sheet>();
      ASSERT_NE(sheet, nullptr);
      expectTextsIn(*sheet, language);
      // A change while the sheet is open reaches it too.
      const Language other = language == Language::korean ? Language::japanese : Language::korean;
      model_->setLanguage(fromUtf8(lockcore::rawValue(other)));
      expectTextsIn(*sheet, other);
      // The loop language is restored before dismissing, so the next sheet opens in it.
      model_->setLanguage(fromUtf8(lockcore::rawValue(language)));
      sheet->dismiss();
      // Lets the dismissal finish, so openSheet finds only the next sheet.
      fakes::drainEvents();
    }
  }
}

}  // namespace
}  // namespace corvina
