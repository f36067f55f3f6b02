/*
 * Lets the person pick an application to restrict, either from the installed entries listed and
 * searched here or by opening a .desktop file in a file dialog. The constructor builds the widgets
 * and starts fill, which waits for the installed applications and adds one list item per entry.
 * Each item keeps its path, identifier and name in item roles. Entries already restricted are
 * listed but disabled. filter hides items that do not match the search and keeps a current item
 * that can be offered. Confirming, activating an item and picking a file all end in choose, which
 * stores the path and accepts the sheet.
 */
#include "views/ApplicationChooser.h"

#include "views/ApplicationIcon.h"
#include "views/EmptyState.h"
#include "views/SearchBar.h"
#include "views/SheetTitle.h"
#include "views/Texts.h"

#include "model/AppModel.h"
#include "model/LifetimeBound.h"

#include "LockCore/SearchQuery.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>
#include <string>
#include <vector>

namespace corvina {

using lockcore::TextKey;

namespace {

// Each role holds one field of an entry. kRestrictedRole is set, to true, only on entries already
// restricted; on other items it reads as false.
constexpr int kPathRole = Qt::UserRole;
constexpr int kIdentifierRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kRestrictedRole = Qt::UserRole + 3;

// An item is offered only when the search shows it and it still has the enabled flag, which fill
// removes from already restricted entries.
bool isOffered(const QListWidgetItem& item) { return !item.isHidden() && item.flags().testFlag(Qt::ItemIsEnabled); }

// Where the file dialog starts: the system's applications folder, which holds most entries.
QString applicationsFolder() {
  const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
  // The folders are tried from last to first, so the last listed folder that exists wins.
  for (const QString& folder : std::ranges::reverse_view(folders)) {
    if (QDir(folder).exists()) return folder;
  }
  // When no applications folder exists, the dialog starts in the home folder.
  return QDir::homePath();
}

}  // namespace

ApplicationChooser::ApplicationChooser(AppModel& model, QWidget* parent)
    : Sheet(model, 520, parent),
      title_(new SheetTitle(Symbol::appBadge)),
      search_(new SearchBar(model)),
      list_(new QListWidget),
      empty_(new EmptyState(model, TextKey::noSearchResults, Symbol::magnifyingglass, TextKey::searchHelp)),
      results_(new QStackedWidget),
      fileButton_(new QPushButton) {
  setObjectName(QStringLiteral("applicationChooser"));
  list_->setObjectName(QStringLiteral("applicationList"));
  fileButton_->setObjectName(QStringLiteral("chooseFileButton"));
  search_->setPlaceholderKey(TextKey::searchApps);

  list_->setIconSize({32, 32});
  list_->setUniformItemSizes(true);
  list_->setSpacing(1);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->addWidget(list_);
  results_->addWidget(empty_);
  results_->setFixedHeight(320);

  fileButton_->setIcon(QIcon::fromTheme(QStringLiteral("document-open")));
  fileButton_->setAutoDefault(false);

  body()->addWidget(title_);
  body()->addWidget(search_);
  body()->addWidget(results_);
  body()->addWidget(fileButton_, 0, Qt::AlignLeft);

  // The filter lets the arrow and page keys typed in the search field move the list (see
  // eventFilter).
  search_->field()->installEventFilter(this);
  connect(search_, &SearchBar::queryEdited, this, &ApplicationChooser::filter);
  // canConfirm depends on the current item, so each change of it calls refreshConfirm.
  connect(list_, &QListWidget::currentItemChanged, this, &ApplicationChooser::refreshConfirm);
  connect(list_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { choose(item->data(kPathRole).toString()); });
  connect(fileButton_, &QPushButton::clicked, this, &ApplicationChooser::pickFile);
  retranslate();
  refreshConfirm();
  search_->field()->setFocus();
  // fill is started last and not awaited; the list fills once the installed applications arrive.
  fill();
}

QCoro::Task<> ApplicationChooser::fill() {
  // Suspends until the installed applications are known; by then the constructor has returned and
  // the person may have typed a query.
  const QList<ApplicationEntry> installed = co_await bound(this, model().restriction().installedApplications());
  const QList<RestrictedApp>& restricted = model().preferences().apps;
  for (const ApplicationEntry& entry : installed) {
    auto* item = new QListWidgetItem(ApplicationIcon::icon(entry.iconName), entry.name, list_);
    item->setData(kPathRole, entry.path);
    item->setData(kIdentifierRole, entry.identifier);
    item->setData(kNameRole, entry.name);
    item->setToolTip(entry.identifier);
    // Matched by identifier: an entry is restricted when some app in the preferences has an id
    // equal to the entry's identifier.
    const bool alreadyRestricted = std::any_of(restricted.begin(), restricted.end(),
                                               [&](const RestrictedApp& app) { return app.id == entry.identifier; });
    // Listed, so the person finds it, but marked and not offered a second time.
    if (alreadyRestricted) {
      item->setData(kRestrictedRole, true);
      // Without both flags the item can be neither selected nor offered, yet the search still
      // finds it.
      item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
  }
  markRestricted();
  // Applies whatever was typed while the list was loading.
  filter(search_->field()->text());
}

// The text is rebuilt from kNameRole each time, so a call after a language change replaces the
// mark and does not add a second one. For example, the name "Mail" becomes "Mail · " followed by
// the translated mark.
void ApplicationChooser::markRestricted() {
  const QString mark = textOf(model(), TextKey::restricted);
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    if (!item->data(kRestrictedRole).toBool()) continue;
    item->setText(item->data(kNameRole).toString() + QStringLiteral(" · ") + mark);
  }
}

void ApplicationChooser::retranslate() {
  markRestricted();
  const QString title = textOf(model(), TextKey::addApp);
  setWindowTitle(title);
  title_->setText(title);
  confirmButton()->setText(title);
  // It opens a file dialog, hence the ellipsis.
  fileButton_->setText(textOf(model(), TextKey::choose) + QStringLiteral("…"));
  if (fileDialog_) {
    fileDialog_->setWindowTitle(title);
    fileDialog_->setLabelText(QFileDialog::Accept, title);
  }
}

bool ApplicationChooser::canConfirm() const {
  const QListWidgetItem* item = list_->currentItem();
  return item != nullptr && isOffered(*item);
}

// Relies on canConfirm having held, so a current item exists.
void ApplicationChooser::confirm() { choose(list_->currentItem()->data(kPathRole).toString()); }

bool ApplicationChooser::eventFilter(QObject* watched, QEvent* event) {
  // The arrow keys move through the list while typing in the search field.
  if (watched == search_->field() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
      // Returning true keeps the field from handling the key as well; every other key goes on to
      // Sheet.
      QApplication::sendEvent(list_, event);
      return true;
    }
  }
  return Sheet::eventFilter(watched, event);
}

// The query is matched against the name and the identifier. The count includes restricted entries,
// but only an offered item can become current. For example, if three items match and the first is
// restricted, the count is 3 and the second becomes current.
void ApplicationChooser::filter(const QString& query) {
  const std::string terms = query.toStdString();
  QListWidgetItem* firstShown = nullptr;
  qsizetype shown = 0;
  for (int row = 0; row < list_->count(); ++row) {
    QListWidgetItem* item = list_->item(row);
    const std::vector<std::string> fields{item->data(kNameRole).toString().toStdString(),
                                          item->data(kIdentifierRole).toString().toStdString()};
    const bool matches = lockcore::SearchQuery::matches(terms, fields);
    item->setHidden(!matches);
    if (!matches) continue;
    ++shown;
    if (!firstShown && isOffered(*item)) firstShown = item;
  }
  search_->setResultCount(shown);
  // The empty state replaces the list when nothing matches.
  results_->setCurrentWidget(shown > 0 ? static_cast<QWidget*>(list_) : empty_);
  // A current item that is still offered stays; otherwise the first offered match takes its place,
  // or null, which clears the current item.
  if (!canConfirm()) list_->setCurrentItem(firstShown);
  if (list_->currentItem()) list_->scrollToItem(list_->currentItem());
  refreshConfirm();
}

void ApplicationChooser::pickFile() {
  // While fileDialog_ is set, another click opens no second dialog.
  if (fileDialog_) return;
  auto* dialog = new QFileDialog(this, QString(), applicationsFolder(), QStringLiteral("*.desktop"));
  dialog->setObjectName(QStringLiteral("desktopFileDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  fileDialog_ = dialog;
  // Run after fileDialog_ is set, so the dialog gets the translated title and accept label.
  retranslate();
  connect(dialog, &QFileDialog::fileSelected, this, &ApplicationChooser::choose);
  dialog->open();
}

void ApplicationChooser::choose(const QString& desktopFilePath) {
  // An empty path leaves the sheet open.
  if (desktopFilePath.isEmpty()) return;
  chosenPath_ = desktopFilePath;
  accept();
}

}  // namespace corvina
