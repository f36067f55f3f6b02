#pragma once

#include "views/Page.h"
#include "views/ConfirmationBox.h"
#include "views/PasswordTarget.h"
#include "views/SheetFactory.h"

#include "model/RestrictedApp.h"

#include "LockCore/TextKey.h"
#include "LockCore/Vault.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QMessageBox;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace corvina {

class AlertBox;
class AppAuthenticationForm;
class AppConsentSheet;
class AppModel;
class AppsPage;
class FailureNotices;
class LockScreen;
class OverviewPage;
class PageDeck;
class PageHeader;
class SearchBar;
class SettingsPage;
class Sheet;
class Sidebar;
class VaultsPage;

// The root view of the main window: the sidebar and the page column (header, search bar,
// notices, the selected page), the lock screen, and every sheet, alert and confirmation of the
// window.
//
// The pages ask for a page, a sheet or a confirmation with their signals, and the view hands
// each page the query typed for it. Each presentation is shown over the window (or over the
// sheet on top), and the state that asked for it is cleared when it closes.
class ContentView : public QWidget {
  Q_OBJECT

public:
  explicit ContentView(AppModel& model, SheetFactory sheets = standardSheets(), QWidget* parent = nullptr);
  ~ContentView() override;

  AppModel& model() const noexcept { return model_; }

  // --- Navigation and search ---------------------------------------------------------------
  Page selection() const noexcept { return selection_; }
  void select(Page page);
  // The search text of a page; each page keeps its own while the person moves between pages.
  // The overview has none.
  QString query(Page page) const;
  // The registered vaults and restricted applications that match their page's query.
  std::vector<lockcore::Vault> filteredVaults() const;
  QList<RestrictedApp> filteredApps() const;
  // Whether a settings section (one of kSettingTitles) matches the settings query.
  bool settingMatches(lockcore::TextKey title) const;

  // --- Presentations the pages ask for -----------------------------------------------------
  // The vault form.
  void showCreate();
  // The unlock form for the vault.
  void showUnlock(const lockcore::Vault& vault);
  // Asks to confirm removing the vault from the list; on confirmation the removal starts.
  void confirmRemoval(const lockcore::Vault& vault);
  // Asks to confirm deleting the vault's image; on confirmation the deletion starts.
  void confirmDeletion(const lockcore::Vault& vault);
  // The consent sheet for an application the model accepted as a candidate; the application is
  // added once the sheet has closed, if the person agreed.
  void offerApp(const RestrictedApp& candidate);
  // The password editor for the target.
  void editPassword(const PasswordTarget& target);

  // --- Presentation state ------------------------------------------------------------------
  bool isShowingCreate() const noexcept { return showCreate_; }
  const std::optional<lockcore::Vault>& unlocking() const noexcept { return unlocking_; }
  const std::optional<lockcore::Vault>& removing() const noexcept { return removing_; }
  const std::optional<lockcore::Vault>& deleting() const noexcept { return deleting_; }
  const std::optional<RestrictedApp>& appCandidate() const noexcept { return appCandidate_; }
  const std::optional<RestrictedApp>& pendingApp() const noexcept { return pendingApp_; }
  const std::optional<PasswordTarget>& passwordTarget() const noexcept { return passwordTarget_; }
  // The lock screen covers everything while the app password is configured and not yet entered.
  bool isCovered() const;
  // Asks for the app password again when the window is covered and nothing is asking already:
  // after the sheet at launch was closed, bringing the window back offers it again.
  void offerUnlock();
  // Raises every open presentation over the window, in the order they were opened, and
  // activates the one on top: a window brought to the front never hides what asks for an answer.
  void bringPresentationsForward();

  // The pages, for the page classes to be placed into and for tests; built on first use.
  QWidget* page(Page page);
  Sidebar* sidebar() const noexcept { return sidebar_; }
  PageHeader* header() const noexcept { return header_; }
  SearchBar* searchBar() const noexcept { return searchBar_; }
  OverviewPage* overviewPage();
  QMessageBox* alertBox() const;
  QMessageBox* confirmationBox() const;
  AppAuthenticationForm* authenticationSheet() const;
  AppConsentSheet* consentSheet() const;

signals:
  void selectionChanged(corvina::Page page);
  // A page's query was edited; the page has already shown what matches it.
  void queryChanged(corvina::Page page);
  // The window content was shown for the first time.
  void firstShown();

protected:
  void showEvent(QShowEvent* event) override;

private:
  QWidget* buildShell();
  void buildDetail(QScrollArea& scroll);

  void retranslatePresentations();
  void renderSearch();
  void renderNotices();
  void renderCover();
  void renderAlert();
  void renderAuthentication();

  // Shows the sheet window-modal; when it has closed, runs onClosed and deletes it.
  void present(Sheet* sheet, std::function<void()> onClosed);
  // The sheet on top, or the window: where the next presentation goes.
  QWidget* presentationParent() const;
  void sheetClosed(Sheet* sheet);
  // Moves an open alert over the sheet on top, or over the window when no sheet is open.
  void keepAlertOnTop();
  // A confirmation of an action on the vault, placed and tracked as the window's one confirmation.
  ConfirmationBox* makeConfirmation(ConfirmationBox::Texts texts, const lockcore::Vault& vault, bool destructive);

  AppModel& model_;
  SheetFactory sheets_;

  // Presentation state.
  Page selection_ = Page::overview;
  bool showCreate_ = false;
  std::optional<lockcore::Vault> unlocking_;
  std::optional<lockcore::Vault> removing_;
  std::optional<lockcore::Vault> deleting_;
  std::optional<RestrictedApp> appCandidate_;
  std::optional<RestrictedApp> pendingApp_;
  std::optional<PasswordTarget> passwordTarget_;
  bool shown_ = false;
  // Whether the app was unlocked when the cover was last rendered.
  bool wasUnlocked_ = false;

  // Widgets.
  QStackedLayout* stack_ = nullptr;
  QWidget* shell_ = nullptr;
  LockScreen* lockScreen_ = nullptr;
  Sidebar* sidebar_ = nullptr;
  PageHeader* header_ = nullptr;
  SearchBar* searchBar_ = nullptr;
  FailureNotices* notices_ = nullptr;
  PageDeck* deck_ = nullptr;

  // Open presentations.
  std::vector<QPointer<Sheet>> openSheets_;
  QPointer<AppAuthenticationForm> authenticationSheet_;
  QPointer<AppConsentSheet> consentSheet_;
  QPointer<AlertBox> alertBox_;
  QPointer<ConfirmationBox> confirmationBox_;
};

}  // namespace corvina
