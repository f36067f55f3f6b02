/*
 * Builds the settings page as a column of seven setting cards, with a password-changed notice
 * above them and an empty state below. Which cards show depends on the search query and on the
 * vault names in the preferences. Each change to either reruns renderSections, which hides the
 * cards that don't match and shows the empty state only when none do. Requests from the folder and
 * app password cards leave through the page's own signals, so its owner opens the sheets. The
 * notice is shown on request and hidden again by a single-shot timer.
 */
#include "views/SettingsPage.h"

#include "views/AppPasswordSection.h"
#include "views/AutoLockSection.h"
#include "views/EmptyState.h"
#include "views/FolderPasswordSection.h"
#include "views/LanguageSection.h"
#include "views/Notice.h"
#include "views/SearchFilters.h"
#include "views/SecuritySection.h"
#include "views/StartupSection.h"
#include "views/SettingsSection.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace corvina {

using lockcore::TextKey;
using namespace std::chrono_literals;

namespace {
// Long enough to be read once the sheet has gone; it needs no answer.
constexpr std::chrono::milliseconds kPasswordChangedShown = 8s;
}  // namespace

// sections_ sets the order the cards are laid out and searched in. A card left out of it is
// neither added to the layout nor matched.
SettingsPage::SettingsPage(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      folderPassword_(new FolderPasswordSection(model)),
      appPassword_(new AppPasswordSection(model)),
      language_(new LanguageSection(model)),
      autoLock_(new AutoLockSection(model)),
      startup_(new StartupSection(model)),
      security_(new SecuritySection(model)),
      privacy_(new SettingsSection(model, TextKey::privacy)),
      sections_{folderPassword_, appPassword_, language_, autoLock_, startup_, security_, privacy_},
      empty_(new EmptyState(model, TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp)),
      passwordChanged_(new Notice(model, TextKey::passwordChanged, Symbol::keyHorizontal, false)),
      passwordChangedShown_(new QTimer(this)) {
  empty_->setObjectName(QStringLiteral("settingsEmptyState"));
  passwordChanged_->setObjectName(QStringLiteral("passwordChangedNotice"));
  passwordChanged_->hide();
  // Single-shot, so the timer hides the notice once per start and does not fire again until
  // showPasswordChanged restarts it.
  passwordChangedShown_->setSingleShot(true);
  passwordChangedShown_->setInterval(kPasswordChangedShown);
  connect(passwordChangedShown_, &QTimer::timeout, passwordChanged_, &QWidget::hide);
  // The privacy card has no subclass of its own. This body text is its only content, and
  // SettingsSection retranslates it along with the title.
  privacy_->addText(TextKey::privacyBody, TextStyle::body, Tone::secondary);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  // The notice sits above every card, and the empty state is added after the loop, so it ends up
  // at the bottom.
  layout->addWidget(passwordChanged_);
  for (SettingsSection* section : std::as_const(sections_)) {
    // Names come from each title's raw key, not from the translated text, so they stay the same in
    // every language.
    section->setObjectName(QStringLiteral("section_%1").arg(fromUtf8(lockcore::rawValue(section->title()))));
    layout->addWidget(section);
  }
  layout->addWidget(empty_);

  connect(folderPassword_, &FolderPasswordSection::createRequested, this, &SettingsPage::createRequested);
  connect(folderPassword_, &FolderPasswordSection::passwordEditRequested, this, &SettingsPage::passwordEditRequested);
  connect(appPassword_, &AppPasswordSection::passwordEditRequested, this, &SettingsPage::passwordEditRequested);
  // Vault names are searched too.
  connect(&model_, &AppModel::preferencesChanged, this, &SettingsPage::renderSections);
  // Runs once so that the initial visibility already reflects the empty query.
  renderSections();
}

void SettingsPage::showPasswordChanged() {
  passwordChanged_->show();
  // start() on a running timer restarts it, so a second change 5 seconds after the first keeps the
  // notice up for 8 more seconds.
  passwordChangedShown_->start();
}

void SettingsPage::setQuery(const QString& query) {
  query_ = query;
  renderSections();
}

// Delegates to settingMatches with the title, the current query and the vault list; what counts as
// a match is decided there.
bool SettingsPage::matches(TextKey title) const { return settingMatches(title, query_, model_.preferences().vaults); }

SettingsSection* SettingsPage::section(TextKey title) const {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [title](const SettingsSection* section) { return section->title() == title; });
  // Returns null when no listed section has that title.
  return found == sections_.end() ? nullptr : *found;
}

void SettingsPage::renderSections() {
  bool any = false;
  for (SettingsSection* section : std::as_const(sections_)) {
    const bool shown = matches(section->title());
    section->setVisible(shown);
    // Once one section is shown, any stays true. The empty state appears only when every section
    // is hidden, for example for a query that matches none of the seven titles or any vault name.
    any = any || shown;
  }
  empty_->setVisible(!any);
}

}  // namespace corvina
