/*
 * The main window's content: a stacked layout switches between the shell and the lock screen. The
 * shell has a sidebar and a scrollable column of header, search bar, failure notices and page
 * deck. Model signals drive the re-rendering of notices, search, the lock cover, the alert and the
 * authentication sheet. Sheets come from the SheetFactory, are tracked in openSheets_, and open
 * over the topmost visible one. A member set while each kind is open guards against a second one.
 * The alert box is moved above whatever was presented last, and removal or deletion confirmations
 * hold their vault until they finish.
 */
#include "views/ContentView.h"

#include "views/AlertBox.h"
#include "views/AppAuthenticationForm.h"
#include "views/AppConsentSheet.h"
#include "views/AppsPage.h"
#include "views/ConfirmationBox.h"
#include "views/FailureNotices.h"
#include "views/LockScreen.h"
#include "views/OverviewPage.h"
#include "views/PageDeck.h"
#include "views/PageHeader.h"
#include "views/PasswordEditor.h"
#include "views/SearchBar.h"
#include "views/SearchFilters.h"
#include "views/SettingsPage.h"
#include "views/Sheet.h"
#include "views/Sidebar.h"
#include "views/Texts.h"
#include "views/VaultsPage.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>
#include <utility>

namespace corvina {

using lockcore::TextKey;

namespace {

template <class SearchedPage>
QString queryOf(const SearchedPage* page) {
  // A page that is not built has no query.
  return page ? page->query() : QString();
}

}  // namespace

ContentView::ContentView(AppModel& model, SheetFactory sheets, QWidget* parent)
    : QWidget(parent), model_(model), sheets_(std::move(sheets)) {
  // The shell is built before the model signals are connected, because select and the render
  // methods use the sidebar, header, deck and search bar.
  stack_ = new QStackedLayout(this);
  shell_ = buildShell();
  lockScreen_ = new LockScreen(model_);
  connect(lockScreen_, &LockScreen::unlockRequested, this, &ContentView::offerUnlock);
  stack_->addWidget(shell_);
  stack_->addWidget(lockScreen_);

  connect(&model_, &AppModel::storageAvailableChanged, this, &ContentView::renderNotices);
  connect(&model_, &AppModel::attachmentsChanged, this, &ContentView::renderNotices);
  connect(&model_.restriction(), &AppRestriction::appFailuresChanged, this, &ContentView::renderNotices);
  connect(&model_, &AppModel::preferencesChanged, this, &ContentView::renderSearch);
  connect(&model_.appPassword(), &AppPassword::credentialStatusLoadedChanged, this, &ContentView::renderCover);
  connect(&model_.appPassword(), &AppPassword::isAppUnlockedChanged, this, &ContentView::renderCover);
  connect(&model_, &AppModel::alertChanged, this, &ContentView::renderAlert);
  connect(&model_.appPassword(), &AppPassword::authenticationRequestChanged, this, &ContentView::renderAuthentication);
  connect(&model_, &AppModel::languageChanged, this, &ContentView::retranslatePresentations);

  select(Page::overview);
  renderNotices();
  renderCover();
}

ContentView::~ContentView() {
  // Sheets still open answer the model as they go with this view's children; the view no
  // longer listens by then.
  model_.disconnect(this);
  model_.restriction().disconnect(this);
  model_.appPassword().disconnect(this);
}

QWidget* ContentView::buildShell() {
  sidebar_ = new Sidebar(model_);
  auto* splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("splitView"));
  splitter->setChildrenCollapsible(false);
  splitter->setHandleWidth(1);
  splitter->addWidget(sidebar_);
  // Sized, and filled, once in the splitter, and the canvas filled once in the scroll area: each
  // measures what it is given, and would lay the whole column out once more before the window is
  // shown.
  auto* scroll = new QScrollArea;
  splitter->addWidget(scroll);
  // Only the detail side grows with the window; the sidebar starts at 235 pixels.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({235, 845});
  buildDetail(*scroll);
  connect(sidebar_, &Sidebar::pageSelected, this, &ContentView::select);
  return splitter;
}

void ContentView::buildDetail(QScrollArea& scroll) {
  scroll.setObjectName(QStringLiteral("detailScrollArea"));
  scroll.setFrameShape(QFrame::NoFrame);
  scroll.setWidgetResizable(true);
  scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll.setBackgroundRole(QPalette::Window);
  scroll.viewport()->setBackgroundRole(QPalette::Window);
  auto* canvas = new QWidget;
  canvas->setBackgroundRole(QPalette::Window);
  scroll.setWidget(canvas);

  header_ = new PageHeader(model_);
  searchBar_ = new SearchBar(model_);

  auto* column = new QWidget;
  // The column stops at 1080 pixels, and the stretches on each side centre it in the canvas.
  column->setMaximumWidth(1080);
  notices_ = new FailureNotices(model_, column);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(32, 32, 32, 32);
  columnLayout->setSpacing(18);
  columnLayout->addWidget(header_);
  columnLayout->addWidget(searchBar_);
  columnLayout->addWidget(notices_);
  columnLayout->addStretch(1);
  // Pages go in at the index of the trailing stretch, so they come after the notices and above the
  // stretch. For example, the header, search bar, notices and stretch give a count of 4, so the
  // index is 3.
  deck_ = new PageDeck(model_, *columnLayout, columnLayout->count() - 1, this);
  connect(deck_, &PageDeck::createRequested, this, &ContentView::showCreate);
  connect(deck_, &PageDeck::pageRequested, this, &ContentView::select);
  connect(deck_, &PageDeck::unlockRequested, this, &ContentView::showUnlock);
  connect(deck_, &PageDeck::removalRequested, this, &ContentView::confirmRemoval);
  connect(deck_, &PageDeck::deletionRequested, this, &ContentView::confirmDeletion);
  connect(deck_, &PageDeck::candidateChosen, this, &ContentView::offerApp);
  connect(deck_, &PageDeck::passwordEditRequested, this, &ContentView::editPassword);

  auto* canvasLayout = new QHBoxLayout(canvas);
  canvasLayout->setContentsMargins(0, 0, 0, 0);
  canvasLayout->addStretch(0);
  canvasLayout->addWidget(column, 1);
  canvasLayout->addStretch(0);

  // The search bar is shared, so an edit goes to the page that is selected; the overview has no
  // search.
  connect(searchBar_, &SearchBar::queryEdited, this, [this](const QString& query) {
    switch (selection_) {
    case Page::overview: return;
    case Page::vaults: deck_->built<VaultsPage>(Page::vaults)->setQuery(query); break;
    case Page::apps: deck_->built<AppsPage>(Page::apps)->setQuery(query); break;
    case Page::settings: deck_->built<SettingsPage>(Page::settings)->setQuery(query); break;
    }
    renderSearch();
    emit queryChanged(selection_);
  });
  QScrollBar* scrollBar = scroll.verticalScrollBar();
  // A newly selected page starts scrolled to the top.
  connect(this, &ContentView::selectionChanged, scrollBar, [scrollBar] { scrollBar->setValue(0); });
}

// --- Navigation and search -------------------------------------------------------------------

void ContentView::select(Page page) {
  const bool changed = selection_ != page;
  selection_ = page;
  sidebar_->setCurrentPage(page);
  header_->setPage(page);
  deck_->show(page);
  renderSearch();
  // Everything is rendered again even for the same page, but selectionChanged fires only on a real
  // change.
  if (changed) emit selectionChanged(page);
}

QString ContentView::query(Page page) const {
  switch (page) {
  case Page::overview: return {};
  // A page not built yet was never searched.
  case Page::vaults: return queryOf(deck_->built<VaultsPage>(page));
  case Page::apps: return queryOf(deck_->built<AppsPage>(page));
  case Page::settings: return queryOf(deck_->built<SettingsPage>(page));
  }
  return {};
}

std::vector<lockcore::Vault> ContentView::filteredVaults() const {
  const auto* vaults = deck_->built<VaultsPage>(Page::vaults);
  // Before the vaults page is built, every vault counts as a match.
  return vaults ? vaults->filteredVaults() : model_.preferences().vaults;
}

QList<RestrictedApp> ContentView::filteredApps() const {
  const auto* apps = deck_->built<AppsPage>(Page::apps);
  return apps ? apps->filteredApps() : model_.preferences().apps;
}

bool ContentView::settingMatches(TextKey title) const {
  const auto* settings = deck_->built<SettingsPage>(Page::settings);
  // Before the settings page is built, every setting title counts as a match.
  return !settings || settings->matches(title);
}

void ContentView::renderSearch() {
  searchBar_->setVisible(selection_ != Page::overview);
  switch (selection_) {
  case Page::overview: return;
  case Page::vaults:
    searchBar_->setPlaceholderKey(TextKey::searchVaults);
    searchBar_->setResultCount(static_cast<qsizetype>(filteredVaults().size()));
    break;
  case Page::apps:
    searchBar_->setPlaceholderKey(TextKey::searchApps);
    searchBar_->setResultCount(filteredApps().size());
    break;
  case Page::settings:
    searchBar_->setPlaceholderKey(TextKey::searchSettings);
    searchBar_->setResultCount(std::count_if(kSettingTitles.begin(), kSettingTitles.end(),
                                             [this](TextKey title) { return settingMatches(title); }));
    break;
  }
  // Set last, so switching pages shows the new page's own query in the shared bar.
  searchBar_->setQuery(query(selection_));
}

// --- State shown in the window ---------------------------------------------------------------

void ContentView::renderNotices() { notices_->render(); }

bool ContentView::isCovered() const {
  // Before the credential status has loaded, the window is not covered.
  return model_.appPassword().credentialStatusLoaded() && !model_.appPassword().isAppUnlocked();
}

void ContentView::renderCover() {
  const bool covered = isCovered();
  stack_->setCurrentWidget(covered ? static_cast<QWidget*>(lockScreen_) : shell_);
  // Only a window that was open locks again; at launch the cover stands briefly until the
  // password's status is known, and what was opened meanwhile stays.
  const bool wasUnlocked = std::exchange(wasUnlocked_, model_.appPassword().isAppUnlocked());
  if (!covered || !wasUnlocked) return;
  // Whoever comes to the desk finds no half-typed password and no confirmation to click: every
  // sheet but the app password's own is cancelled, its fields emptied. Alerts stay, to say what
  // happened meanwhile.
  for (const QPointer<Sheet>& sheet : std::vector(openSheets_)) {
    if (sheet && sheet != authenticationSheet_) sheet->reject();
  }
  if (QMessageBox* box = confirmationBox_) box->reject();
}

void ContentView::offerUnlock() {
  // Starts an unlock only when covered and no authentication request is pending.
  if (isCovered() && !model_.appPassword().authenticationRequest()) model_.appPassword().unlockAtLaunch();
}

void ContentView::bringPresentationsForward() {
  QWidget* top = nullptr;
  // Raised in order sheets, confirmation, alert, so the last visible one ends on top and gets
  // activated.
  const auto raise = [&top](QWidget* presentation) {
    if (!presentation || !presentation->isVisible()) return;
    presentation->raise();
    top = presentation;
  };
  for (const QPointer<Sheet>& sheet : openSheets_) raise(sheet);
  raise(confirmationBox_);
  raise(alertBox_);
  if (top) top->activateWindow();
}

QWidget* ContentView::page(Page page) { return deck_->page(page); }

OverviewPage* ContentView::overviewPage() { return qobject_cast<OverviewPage*>(deck_->page(Page::overview)); }

QMessageBox* ContentView::alertBox() const { return alertBox_; }

QMessageBox* ContentView::confirmationBox() const { return confirmationBox_; }

AppAuthenticationForm* ContentView::authenticationSheet() const { return authenticationSheet_; }

AppConsentSheet* ContentView::consentSheet() const { return consentSheet_; }

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // An alert raised while the window was closed waits for it.
  renderAlert();
  if (shown_) return;
  shown_ = true;
  emit firstShown();
  // Runs on the first show only; later shows only render a pending alert.
  model_.appPassword().unlockAtLaunch();
}

// --- Sheets ----------------------------------------------------------------------------------

QWidget* ContentView::presentationParent() const {
  // The newest sheet that is still visible, skipping cleared pointers; otherwise the window.
  for (Sheet* sheet : std::ranges::reverse_view(openSheets_)) {
    if (sheet && sheet->isVisible()) return sheet;
  }
  return window();
}

void ContentView::present(Sheet* sheet, std::function<void()> onClosed) {
  openSheets_.emplace_back(sheet);
  // The window's commands (quit) work from its sheets too.
  sheet->addActions(window()->actions());
  // The view's records are cleared first, then the caller's onClosed runs, and the sheet is
  // deleted last, when control returns to the event loop.
  connect(sheet, &Sheet::closed, this, [this, sheet, onClosed = std::move(onClosed)] {
    sheetClosed(sheet);
    onClosed();
    sheet->deleteLater();
  });
  sheet->present();
  // What went wrong stays readable above a sheet that came after it, such as the password prompt.
  keepAlertOnTop();
}

void ContentView::sheetClosed(Sheet* sheet) {
  // Also drops pointers already cleared by deletion.
  std::erase_if(openSheets_, [sheet](const QPointer<Sheet>& open) { return !open || open == sheet; });
  // An alert shown over the sheet must outlive it.
  keepAlertOnTop();
}

void ContentView::keepAlertOnTop() {
  QMessageBox* alert = alertBox_;
  QWidget* parent = presentationParent();
  // Nothing to do without an alert, or when it already sits on the topmost presentation.
  if (!alert || alert->parentWidget() == parent) return;
  alert->setParent(parent, alert->windowFlags());
  // Reparenting hides a widget, so the alert is opened again on its new parent.
  alert->open();
}

void ContentView::showCreate() {
  // One vault form at a time, and only if the factory provides one.
  if (showCreate_ || !sheets_.vaultForm) return;
  showCreate_ = true;
  present(sheets_.vaultForm(model_, presentationParent()), [this] { showCreate_ = false; });
}

void ContentView::showUnlock(const lockcore::Vault& vault) {
  if (unlocking_ || !sheets_.unlockForm) return;
  unlocking_ = vault;
  present(sheets_.unlockForm(model_, vault, presentationParent()), [this] { unlocking_.reset(); });
}

void ContentView::editPassword(const PasswordTarget& target) {
  if (passwordTarget_ || !sheets_.passwordEditor) return;
  passwordTarget_ = target;
  Sheet* sheet = sheets_.passwordEditor(model_, target, presentationParent());
  // Only a PasswordEditor reports changes to the settings page.
  if (auto* editor = qobject_cast<PasswordEditor*>(sheet)) {
    auto* settings = qobject_cast<SettingsPage*>(deck_->page(Page::settings));
    connect(editor, &PasswordEditor::passwordChanged, settings, &SettingsPage::showPasswordChanged);
  }
  present(sheet, [this] { passwordTarget_.reset(); });
}

void ContentView::offerApp(const RestrictedApp& candidate) {
  if (appCandidate_ || !sheets_.consentSheet) return;
  appCandidate_ = candidate;
  AppConsentSheet* sheet = sheets_.consentSheet(model_, candidate, presentationParent());
  consentSheet_ = sheet;
  // Acceptance only records the candidate; the app is added once the sheet has closed.
  connect(sheet, &QDialog::accepted, this, [this] { pendingApp_ = appCandidate_; });
  present(sheet, [this] {
    appCandidate_.reset();
    consentSheet_ = nullptr;
    // Only now, with the sheet gone: adding may ask for the app password in a sheet of its own.
    if (const std::optional<RestrictedApp> app = std::exchange(pendingApp_, std::nullopt)) {
      model_.restriction().addApp(*app);
    }
  });
}

void ContentView::renderAuthentication() {
  const std::optional<AuthenticationRequest>& request = model_.appPassword().authenticationRequest();
  // The sheet's pointer is cleared before dismiss, so the same call can present a sheet for a new
  // request below.
  if (authenticationSheet_ && (!request || authenticationSheet_->request() != *request)) {
    // The model ended or replaced the request the sheet was answering.
    AppAuthenticationForm* sheet = authenticationSheet_;
    authenticationSheet_ = nullptr;
    sheet->dismiss();
  }
  if (request && !authenticationSheet_ && sheets_.authenticationForm) {
    AppAuthenticationForm* sheet = sheets_.authenticationForm(model_, *request, presentationParent());
    authenticationSheet_ = sheet;
    present(sheet, [this, sheet] {
      // A newer sheet may already be stored by then; only this sheet's own entry is cleared.
      if (authenticationSheet_ == sheet) authenticationSheet_ = nullptr;
    });
  }
}

// --- Alert and confirmations -----------------------------------------------------------------

void ContentView::renderAlert() {
  const std::optional<TextKey> key = model_.alert();
  if (!key) {
    // With no alert left in the model, any open box is closed and forgotten.
    if (QMessageBox* box = std::exchange(alertBox_, nullptr)) box->done(QMessageBox::Close);
    return;
  }
  if (!alertBox_) {
    // A hidden view leaves the alert pending; showEvent renders it later.
    if (!isVisible()) return;
    auto* box = new AlertBox(model_, presentationParent());
    box->addActions(window()->actions());
    // However it is dismissed, the alert is cleared.
    connect(box, &QMessageBox::finished, this, [this, box] {
      if (alertBox_ == box) alertBox_ = nullptr;
      box->deleteLater();
      // Any way of closing the box clears the model's alert. A box already replaced leaves
      // alertBox_ as it is.
      model_.clearAlert();
    });
    alertBox_ = box;
    // The texts first, so the box is sized and centred for them.
    box->render();
    box->open();
    bringPresentationsForward();
    return;
  }
  alertBox_->render();
}

ConfirmationBox* ContentView::makeConfirmation(ConfirmationBox::Texts texts, const lockcore::Vault& vault,
                                               bool destructive) {
  auto* box = new ConfirmationBox(model_, texts, fromUtf8(vault.name), destructive, presentationParent());
  box->addActions(window()->actions());
  // Each confirmation deletes itself once finished.
  connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
  confirmationBox_ = box;
  return box;
}

void ContentView::confirmRemoval(const lockcore::Vault& vault) {
  // Only one confirmation at a time; a second request is ignored.
  if (confirmationBox_) return;
  removing_ = vault;
  ConfirmationBox* box = makeConfirmation({TextKey::remove, TextKey::removeHelp, TextKey::remove}, vault, false);
  connect(box, &QMessageBox::finished, this, [this, box] {
    const bool confirmed = box->isConfirmed();
    // removing_ is cleared whether or not the person confirmed.
    const std::optional<lockcore::Vault> removed = std::exchange(removing_, std::nullopt);
    if (confirmed && removed) model_.remove(*removed);
  });
  box->open();
}

void ContentView::confirmDeletion(const lockcore::Vault& vault) {
  if (confirmationBox_) return;
  deleting_ = vault;
  // Passing true as destructive makes cancel the default button for deletion.
  ConfirmationBox* box =
      makeConfirmation({TextKey::deleteVault, TextKey::deleteVaultHelp, TextKey::deleteVault}, vault, true);
  connect(box, &QMessageBox::finished, this, [this, box] {
    const bool confirmed = box->isConfirmed();
    const std::optional<lockcore::Vault> deleted = std::exchange(deleting_, std::nullopt);
    if (confirmed && deleted) model_.deleteVault(*deleted);
  });
  box->open();
}

void ContentView::retranslatePresentations() {
  if (alertBox_) alertBox_->render();
  // Open boxes take the new language without being reopened.
  if (confirmationBox_) confirmationBox_->retranslate();
}

}  // namespace corvina
