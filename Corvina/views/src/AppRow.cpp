/*
 * One restricted app in the apps list: its icon, name and status, a button to authorize a launch
 * or end a running session, and a menu whose only action removes the app. The status comes from
 * the restriction's session and failure sets and is recomputed on each change of either. The texts
 * are set again on a language change. Each control hands the row's app to the restriction.
 */
#include "views/AppRow.h"

#include "views/ApplicationIcon.h"
#include "views/ProminentButton.h"
#include "views/Symbol.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

AppRow::AppRow(AppModel& model, RestrictedApp app, QWidget* parent)
    : Card(parent),
      model_(model),
      app_(std::move(app)),
      name_(new TextLabel(TextStyle::headline)),
      status_(new TextLabel(TextStyle::caption, Tone::secondary)),
      authorize_(new ProminentButton),
      endSession_(new QPushButton),
      menu_(new QToolButton),
      remove_(new QAction(this)) {
  setObjectName(QStringLiteral("appRow"));
  name_->setObjectName(QStringLiteral("appName"));
  status_->setObjectName(QStringLiteral("appStatus"));
  authorize_->setObjectName(QStringLiteral("authorizeLaunchButton"));
  endSession_->setObjectName(QStringLiteral("endSessionButton"));
  menu_->setObjectName(QStringLiteral("appMenuButton"));
  remove_->setObjectName(QStringLiteral("removeAppAction"));

  // A missing entry leaves the icon name empty.
  const std::optional<ApplicationEntry> entry = model_.restriction().applicationEntry(app_.path);
  name_->setText(app_.name);
  for (QPushButton* button : {authorize_, endSession_}) {
    button->setAutoDefault(false);
    // Both buttons keep one height, whichever of the two is shown.
    button->setMinimumHeight(30);
  }
  // The menu is owned by the tool button, so it goes with it.
  auto* menu = new QMenu(menu_);
  menu->addAction(remove_);
  // Auto-raise keeps the button flat until it is hovered.
  menu_->setAutoRaise(true);
  menu_->setIcon(symbolIcon(Symbol::ellipsis, Tone::secondary));
  menu_->setIconSize({18, 18});
  // Shown without waiting for it, under the button.
  connect(menu_, &QToolButton::clicked, menu,
          [this, menu] { menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height()))); });

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(name_);
  texts->addWidget(status_);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 12, 12);
  layout->setSpacing(14);
  layout->addWidget(new ApplicationIcon(entry ? entry->iconName : QString(), 44));
  layout->addLayout(texts, 1);
  layout->addWidget(authorize_);
  layout->addWidget(endSession_);
  layout->addWidget(menu_);

  connect(authorize_, &QPushButton::clicked, this, [this] { model_.restriction().authorizeLaunch(app_); });
  connect(endSession_, &QPushButton::clicked, this, [this] { model_.restriction().endSession(app_); });
  // No confirmation: removing asks for the app password.
  connect(remove_, &QAction::triggered, this, [this] { model_.restriction().removeApp(app_); });
  connect(&model_.restriction(), &AppRestriction::sessionsChanged, this, &AppRow::render);
  connect(&model_.restriction(), &AppRestriction::appFailuresChanged, this, &AppRow::render);
  connect(&model_, &AppModel::languageChanged, this, &AppRow::retranslate);
  retranslate();
  render();
}

TextKey AppRow::status() const {
  return status(app_.id, model_.restriction().sessions(), model_.restriction().appFailures());
}

// It is static and fed by the sets, so the status can be worked out without a row. A failure wins
// over a session: an id in both sets gives appRefused.
TextKey AppRow::status(const QString& identifier, const QSet<QString>& sessions, const QSet<QString>& failures) {
  if (failures.contains(identifier)) return TextKey::appRefused;
  if (sessions.contains(identifier)) return TextKey::sessionActive;
  return TextKey::restricted;
}

void AppRow::retranslate() {
  authorize_->setText(textOf(model_, TextKey::authorizeLaunch));
  endSession_->setText(textOf(model_, TextKey::endSession));
  remove_->setText(textOf(model_, TextKey::remove));
  // The menu holds only the removal.
  menu_->setToolTip(remove_->text());
  menu_->setAccessibleName(remove_->text());
  // The status text depends on the language too, so it is refreshed with the rest.
  status_->setText(textOf(model_, status()));
}

void AppRow::render() {
  const TextKey shown = status();
  status_->setText(textOf(model_, shown));
  // A refused app is tinted as a warning, an active session with the accent, and the plain
  // restricted state in secondary.
  switch (shown) {
  case TextKey::appRefused: status_->setTone(Tone::warning); break;
  case TextKey::sessionActive: status_->setTone(Tone::accent); break;
  default: status_->setTone(Tone::secondary); break;
  }
  // The buttons follow the session set alone: a refused app that has a session still offers to end
  // it.
  const bool inSession = model_.restriction().sessions().contains(app_.id);
  authorize_->setVisible(!inSession);
  endSession_->setVisible(inSession);
}

}  // namespace corvina
