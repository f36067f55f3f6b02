#include "views/SettingsPage.h"

#include "views/AppPasswordSection.h"
#include "views/AutoLockSection.h"
#include "views/ContentView.h"
#include "views/EmptyState.h"
#include "views/FolderPasswordSection.h"
#include "views/LanguageSection.h"
#include "views/SecuritySection.h"
#include "views/SettingsSection.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

SettingsPage::SettingsPage(AppModel& model, ContentView& view, QWidget* parent)
    : QWidget(parent),
      view_(view),
      folderPassword_(new FolderPasswordSection(model, view)),
      appPassword_(new AppPasswordSection(model, view)),
      language_(new LanguageSection(model)),
      autoLock_(new AutoLockSection(model)),
      security_(new SecuritySection(model)),
      privacy_(new SettingsSection(model, TextKey::privacy)),
      sections_{folderPassword_, appPassword_, language_, autoLock_, security_, privacy_},
      empty_(new EmptyState(model, TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp)) {
  empty_->setObjectName(QStringLiteral("settingsEmptyState"));
  privacy_->addText(TextKey::privacyBody, TextStyle::body, Tone::secondary);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  for (SettingsSection* section : std::as_const(sections_)) {
    section->setObjectName(QStringLiteral("section_%1").arg(fromUtf8(lockcore::rawValue(section->title()))));
    layout->addWidget(section);
  }
  layout->addWidget(empty_);

  connect(&view_, &ContentView::queryChanged, this, [this](Page page) {
    if (page == Page::settings) renderSections();
  });
  // Vault names are searched too.
  connect(&model, &AppModel::preferencesChanged, this, &SettingsPage::renderSections);
  renderSections();
}

SettingsSection* SettingsPage::section(TextKey title) const {
  const auto found = std::find_if(sections_.begin(), sections_.end(),
                                  [title](const SettingsSection* section) { return section->title() == title; });
  return found == sections_.end() ? nullptr : *found;
}

void SettingsPage::renderSections() {
  bool any = false;
  for (SettingsSection* section : std::as_const(sections_)) {
    const bool matches = view_.settingMatches(section->title());
    section->setVisible(matches);
    any = any || matches;
  }
  empty_->setVisible(!any);
}

}  // namespace corvina
