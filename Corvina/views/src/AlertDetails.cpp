/*
 * Fills a message box's informative text with the alert folder in native separators or, when there
 * is no folder, with the list of processes holding the vault.
 */
#include "views/AlertDetails.h"

#include "views/VaultHoldersText.h"

#include "model/AppModel.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>

namespace corvina {

void showAlertDetails(QMessageBox& box, const AppModel& model) {
  const QString& folder = model.alertFolder();
  box.setInformativeText(folder.isEmpty() ? vaultHoldersText(model.currentLanguage(), model.alertHolders())
                                          : QDir::toNativeSeparators(folder));
  // Program and folder names come from outside: never read as markup.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    label->setTextFormat(Qt::PlainText);
    // Only a folder can be selected, so that it can be copied.
    label->setTextInteractionFlags(folder.isEmpty() ? Qt::NoTextInteraction : Qt::TextSelectableByMouse);
  }
}

}  // namespace corvina
