/*
 * Helpers that work the window as a person would. They find line edits and buttons by object name,
 * fill or click them, and poll conditions with a timer. On top of these come the present callbacks
 * for several scenes. Only wrongAppPassword runs on past its call: it clears stage.ready, and its
 * coroutine sets the flag again once the error line shows.
 */
#include "StateScenes.h"

#include "VaultScenes.h"

#include "views/AppAuthenticationForm.h"
#include "views/ContentView.h"
#include "views/SearchBar.h"
#include "views/Sheet.h"
#include "views/VaultRow.h"

#include "model/AppModel.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace corvina::screenshots {
namespace {

using namespace std::chrono_literals;

// The first visible sheet among the window's descendants, in findChildren order, or nullptr when
// none is shown.
Sheet* shownSheet(const ContentView& view) {
  for (Sheet* sheet : view.window()->findChildren<Sheet*>()) {
    if (sheet->isVisible()) return sheet;
  }
  return nullptr;
}

QCoro::Task<> answerWrongly(SceneStage& stage) {
  // Named first: g++ 12 destroys temporaries of a co_await expression twice.
  const std::function<bool()> asked = [&stage] { return stage.view.authenticationSheet() != nullptr; };
  co_await until(asked);
  AppAuthenticationForm& sheet = *stage.view.authenticationSheet();
  // 1357 differs from the stored 2468, so the sheet must refuse it.
  fill(sheet, "passwordField", QStringLiteral("1357"));
  click(sheet, "confirmButton");
  const std::function<bool()> refused = [&sheet] {
    const QWidget* error = sheet.findChild<QWidget*>(QStringLiteral("errorText"));
    return error && error->isVisible();
  };
  co_await until(refused);
  stage.ready = true;
}

}  // namespace

// The condition is checked first, so one that already holds finishes without waiting. The one
// timer is restarted each round, and there is no limit on the wait.
QCoro::Task<> until(std::function<bool()> condition) {
  QTimer timer;
  while (!condition()) {
    timer.start(50ms);
    co_await timer;
  }
}

// findChild searches all descendants; a name that matches nothing changes nothing and reports
// nothing.
void fill(const QWidget& within, const char* field, const QString& text) {
  if (auto* edit = within.findChild<QLineEdit*>(QString::fromLatin1(field))) edit->setText(text);
}

void click(const QWidget& within, const char* button) {
  if (auto* found = within.findChild<QPushButton*>(QString::fromLatin1(button))) found->click();
}

// Only the first row found and the first tool button inside it are used; with no row, nothing
// opens.
void openRowMenu(SceneStage& stage) {
  stage.view.select(Page::vaults);
  if (auto* row = stage.view.findChild<VaultRow*>()) {
    if (auto* button = row->findChild<QToolButton*>()) button->click();
  }
}

void searchWithoutResults(SceneStage& stage) {
  stage.view.select(Page::vaults);
  // Committed as typing does: the page searches on edits, not on text set from code.
  QInputMethodEvent typing;
  typing.setCommitString(QStringLiteral("Passport"));
  QCoreApplication::sendEvent(stage.view.searchBar()->field(), &typing);
}

// The first vault is the locked one in the sample settings; the slow tool holds the unlock at work
// for the capture, which this scene does not wait out.
void unlockInProgress(SceneStage& stage) {
  stage.view.select(Page::vaults);
  stage.view.showUnlock(stage.model.preferences().vaults.front());
  Sheet* sheet = shownSheet(stage.view);
  fill(*sheet, "passwordField", QStringLiteral("summer2024"));
  click(*sheet, "confirmButton");
}

// The sample tool fails every call except its listing, so the password change comes back refused.
void passwordChangeRefused(SceneStage& stage) {
  presentVaultSheet(QStringLiteral("editor-vault"), stage.view, stage.model);
  Sheet* sheet = shownSheet(stage.view);
  fill(*sheet, "passwordField", QStringLiteral("winter2025"));
  fill(*sheet, "confirmationField", QStringLiteral("winter2025"));
  click(*sheet, "confirmButton");
}

void wrongAppPassword(SceneStage& stage) {
  stage.ready = false;
  // The callback is empty because answerWrongly sets stage.ready itself.
  QCoro::connect(answerWrongly(stage), &stage.view, [] {});
}

void locationPanel(SceneStage& stage) {
  presentVaultSheet(QStringLiteral("vault-form"), stage.view, stage.model);
  click(*shownSheet(stage.view), "chooseButton");
}

}  // namespace corvina::screenshots
