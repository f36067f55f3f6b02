#pragma once

#include "Scene.h"

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>

class QWidget;

namespace corvina::screenshots {

// Waits until the condition holds, looking again every 50 ms.
QCoro::Task<> until(std::function<bool()> condition);

// Types into the line edit of that name inside the widget, when it has one.
void fill(const QWidget& within, const char* field, const QString& text);
// Clicks the push button of that name inside the widget, when it has one.
void click(const QWidget& within, const char* button);

// The first vault row's menu, open under its button.
void openRowMenu(SceneStage& stage);
// The vaults page searched for a name no vault has.
void searchWithoutResults(SceneStage& stage);
// The unlock form of the locked vault, submitted: it works on while the tool takes its time.
void unlockInProgress(SceneStage& stage);
// The password editor of a vault, whose change the tool refuses: its error line shows.
void passwordChangeRefused(SceneStage& stage);
// The app password sheet at launch, answered wrongly: its error line shows.
void wrongAppPassword(SceneStage& stage);
// The vault form with the panel for its location open.
void locationPanel(SceneStage& stage);

}  // namespace corvina::screenshots
