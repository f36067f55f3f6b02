/*
 * The settings section for the app password: a status line, the password kind when one is set, and
 * a button that asks by signal to set or change it. render rebuilds all of these from the app
 * password's loaded flag and kind. It runs again on a change of either and on a language change.
 */
#include "views/AppPasswordSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include "LockCore/PasswordKind.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

AppPasswordSection::AppPasswordSection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::appPassword, parent),
      model_(model),
      status_(new TextLabel(TextStyle::body)),
      kind_(new TextLabel(TextStyle::caption, Tone::secondary)),
      button_(new QPushButton) {
  status_->setObjectName(QStringLiteral("appPasswordStatus"));
  kind_->setObjectName(QStringLiteral("appPasswordKind"));
  button_->setObjectName(QStringLiteral("appPasswordButton"));
  // The button is not auto-default, so Enter in the enclosing dialog does not trigger it.
  button_->setAutoDefault(false);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(status_);
  texts->addWidget(kind_);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addLayout(texts, 1);
  row->addWidget(button_, 0, Qt::AlignVCenter);

  addText(TextKey::appPasswordHelp, TextStyle::body, Tone::secondary);
  body()->addLayout(row);

  // The request names the application as the password's target.
  connect(button_, &QPushButton::clicked, this, [this] { emit passwordEditRequested(PasswordTarget::application()); });
  connect(&model_.appPassword(), &AppPassword::credentialStatusLoadedChanged, this, &AppPasswordSection::render);
  connect(&model_.appPassword(), &AppPassword::appPasswordKindChanged, this, &AppPasswordSection::render);
  connect(&model_, &AppModel::languageChanged, this, &AppPasswordSection::render);
  render();
}

void AppPasswordSection::render() {
  const bool loaded = model_.appPassword().credentialStatusLoaded();
  const std::optional<lockcore::PasswordKind> kind = model_.appPassword().appPasswordKind();
  TextKey status = TextKey::unavailable;
  // Not loaded yet gives unavailable; loaded with a kind gives configured; loaded without one
  // gives not configured.
  if (loaded) status = kind ? TextKey::passwordConfigured : TextKey::passwordNotConfigured;
  status_->setText(textOf(model_, status));
  kind_->setVisible(kind.has_value());
  if (kind) kind_->setText(textOf(model_, lockcore::labelKey(*kind)));
  button_->setText(textOf(model_, kind ? TextKey::changePassword : TextKey::setPassword));
  // The button stays disabled until the credential status has loaded.
  button_->setEnabled(loaded);
}

}  // namespace corvina
