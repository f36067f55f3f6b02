/*
 * Builds the tray icon and its context menu over the model. Two disabled lines show the current
 * alert and whether restricted applications were asked to quit and did not. Three actions show the
 * window, lock all vaults or quit. The menu renders again whenever the alert, those failures or
 * the busy state change. On a language change it first sets its texts again, then renders.
 * Lock-all runs the model's coroutine and emits lockAllFailed when it reports false.
 */
#include "app/TrayMenu.h"

#include "app/AppIcon.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <QAction>

namespace corvina {

using lockcore::TextKey;

TrayMenu::TrayMenu(AppModel& model, QObject* parent) : QObject(parent), model_(model) {
  show_ = menu_.addAction(QString());
  alert_ = menu_.addAction(QString());
  refused_ = menu_.addAction(QString());
  lockAll_ = menu_.addAction(QString());
  menu_.addSeparator();
  quit_ = menu_.addAction(QString());
  show_->setObjectName(QStringLiteral("showAction"));
  alert_->setObjectName(QStringLiteral("alertLine"));
  refused_->setObjectName(QStringLiteral("appRefusedLine"));
  lockAll_->setObjectName(QStringLiteral("lockAllAction"));
  quit_->setObjectName(QStringLiteral("quitAction"));
  // Plain lines of text, not commands.
  alert_->setEnabled(false);
  refused_->setEnabled(false);

  icon_.setToolTip(QStringLiteral("Tessary"));
  icon_.setContextMenu(&menu_);

  connect(show_, &QAction::triggered, this, &TrayMenu::showRequested);
  connect(lockAll_, &QAction::triggered, this, &TrayMenu::lockAll);
  connect(quit_, &QAction::triggered, this, &TrayMenu::quitRequested);
  // A plain click on the icon (Trigger) shows the window; other activations, such as a context
  // click, are left to the menu.
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) emit showRequested();
  });
  connect(&model_, &AppModel::alertChanged, this, &TrayMenu::render);
  connect(&model_.restriction(), &AppRestriction::appFailuresChanged, this, &TrayMenu::render);
  connect(&model_, &AppModel::busyChanged, this, &TrayMenu::render);
  connect(&model_, &AppModel::languageChanged, this, &TrayMenu::retranslate);
  retranslate();
}

void TrayMenu::show() {
  // The icon is set only on the first show, so showing again keeps the one already there.
  if (icon_.icon().isNull()) icon_.setIcon(appIcon());
  icon_.show();
}

void TrayMenu::retranslate() {
  show_->setText(textOf(model_, TextKey::menuShow));
  refused_->setText(textOf(model_, TextKey::appRefused));
  lockAll_->setText(textOf(model_, TextKey::lockAll));
  quit_->setText(textOf(model_, TextKey::quit));
  render();
}

void TrayMenu::lockAll() {
  QCoro::connect(model_.lockAll(), this, [this](bool locked) {
    if (!locked) emit lockAllFailed();
  });
}

void TrayMenu::render() {
  const std::optional<TextKey> alert = model_.alert();
  alert_->setVisible(alert.has_value());
  // The alert line gets its text here, not in retranslate, because its key changes with each
  // alert.
  if (alert) alert_->setText(textOf(model_, *alert));
  refused_->setVisible(!model_.restriction().appFailures().isEmpty());
  lockAll_->setEnabled(!model_.busy());
}

}  // namespace corvina
