/*
 * Lists the restricted applications that match the search query and offers a button that opens an
 * ApplicationChooser. renderList brings the AppRow widgets in line with filteredApps and keeps the
 * rows of apps that are still shown. The empty state tells apart having no apps from having no
 * matches. pickApp opens one chooser at a time. When the chooser closes accepted, chosen asks the
 * model's restriction for a candidate and emits candidateChosen.
 */
#include "views/AppsPage.h"

#include "views/AppRow.h"
#include "views/ApplicationChooser.h"
#include "views/EmptyState.h"
#include "views/Notice.h"
#include "views/ProminentButton.h"
#include "views/SearchFilters.h"
#include "views/Symbol.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QVBoxLayout>

#include <algorithm>

namespace corvina {

using lockcore::TextKey;

AppsPage::AppsPage(AppModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      intro_(new TextLabel(TextStyle::body, Tone::secondary)),
      add_(new ProminentButton),
      empty_(new EmptyState(model, TextKey::emptyApps, Symbol::appBadge, TextKey::appIntro)),
      list_(new QVBoxLayout) {
  add_->setObjectName(QStringLiteral("addAppButton"));
  empty_->setObjectName(QStringLiteral("appsEmptyState"));
  add_->setIcon(symbolIcon(Symbol::plus, Tone::onAccent));
  add_->setMinimumHeight(34);
  add_->setAutoDefault(false);
  list_->setSpacing(10);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  layout->addWidget(intro_);
  layout->addWidget(new Notice(model, TextKey::appWarning, Symbol::exclamationmarkShield, true));
  layout->addWidget(add_, 0, Qt::AlignLeft);
  layout->addWidget(empty_);
  layout->addLayout(list_);

  connect(add_, &QPushButton::clicked, this, &AppsPage::pickApp);
  // The list, the button state and the texts each follow their own model signal; the calls below
  // set the first state.
  connect(&model_, &AppModel::preferencesChanged, this, &AppsPage::renderList);
  connect(&model_, &AppModel::storageAvailableChanged, this, &AppsPage::renderActions);
  connect(&model_, &AppModel::languageChanged, this, &AppsPage::retranslate);
  retranslate();
  renderList();
  renderActions();
}

void AppsPage::setQuery(const QString& query) {
  query_ = query;
  renderList();
}

// Applies the current query to the model's apps, in the model's order.
QList<RestrictedApp> AppsPage::filteredApps() const { return corvina::filteredApps(model_.preferences().apps, query_); }

QList<AppRow*> AppsPage::rows() const { return rows_; }

ApplicationChooser* AppsPage::chooser() const { return chooser_; }

void AppsPage::retranslate() {
  intro_->setText(textOf(model_, TextKey::appIntro));
  add_->setText(textOf(model_, TextKey::addApp));
}

// Runs again on storageAvailableChanged, so the button follows canAddApps.
void AppsPage::renderActions() { add_->setEnabled(model_.restriction().canAddApps()); }

void AppsPage::renderList() {
  const QList<RestrictedApp> shown = filteredApps();
  // Rows of applications still shown stay, so an open menu or a focused button survives.
  QList<AppRow*> rows;
  for (const RestrictedApp& app : shown) {
    // Rows are matched by app equality. A matched row is taken out of rows_, so what remains in
    // rows_ after the loop are rows no longer shown.
    const auto existing =
        std::find_if(rows_.begin(), rows_.end(), [&](const AppRow* row) { return row->app() == app; });
    if (existing != rows_.end()) {
      rows.append(*existing);
      rows_.erase(existing);
    } else {
      rows.append(new AppRow(model_, app));
    }
  }
  for (AppRow* gone : std::as_const(rows_)) {
    list_->removeWidget(gone);
    // Hidden at once, because deleteLater removes the row only when control returns to the event
    // loop.
    gone->hide();
    gone->deleteLater();
  }
  rows_ = rows;
  // Removing and re-adding every kept row makes the layout order follow shown. For example, an app
  // added between two existing ones lands between their rows.
  for (AppRow* row : std::as_const(rows_)) list_->removeWidget(row);
  for (AppRow* row : std::as_const(rows_)) list_->addWidget(row);

  // Chosen by whether any app is restricted at all, not by the filtered list.
  if (model_.preferences().apps.isEmpty()) {
    empty_->setContent(TextKey::emptyApps, Symbol::appBadge, TextKey::appIntro);
  } else {
    empty_->setContent(TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp);
  }
  empty_->setVisible(rows_.isEmpty());
}

void AppsPage::pickApp() {
  if (chooser_ || !model_.restriction().canAddApps()) return;
  auto* chooser = new ApplicationChooser(model_, window());
  chooser_ = chooser;
  // The chooser is scheduled for deletion before its result is read; deletion waits for the event
  // loop, so result and chosenPath are still valid here.
  connect(chooser, &Sheet::closed, this, [this, chooser] {
    chooser_ = nullptr;
    chooser->deleteLater();
    if (chooser->result() == QDialog::Accepted) chosen(chooser->chosenPath());
  });
  chooser->present();
}

void AppsPage::chosen(const QString& desktopFilePath) {
  // A refused application leaves the model's alert and opens no consent sheet.
  if (const std::optional<RestrictedApp> candidate = model_.restriction().candidate(desktopFilePath)) {
    emit candidateChosen(*candidate);
  }
}

}  // namespace corvina
