/*
 * A settings card with a start-at-login checkbox and a help caption. A click asks the model to
 * change the setting. The box is then redrawn from the preferences both when that request
 * completes and whenever the preferences change, so it shows the stored choice rather than the
 * click.
 */
#include "views/StartupSection.h"

#include "views/Texts.h"

#include "model/AppModel.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

StartupSection::StartupSection(AppModel& model, QWidget* parent)
    : SettingsSection(model, TextKey::startup, parent), model_(model), startAtLogin_(new QCheckBox) {
  startAtLogin_->setObjectName(QStringLiteral("startAtLoginToggle"));
  // The checkbox goes into the body directly, so the base class does not retranslate it; only the
  // help caption, added through addText, is.
  body()->addWidget(startAtLogin_);
  addText(TextKey::startAtLoginHelp, TextStyle::caption, Tone::secondary);

  // The box shows the stored choice again once the change has been made, or has failed.
  connect(startAtLogin_, &QCheckBox::clicked, this, [this](bool checked) {
    // The QPointer guards the continuation: if the section is destroyed before the change
    // completes, section is null and render is skipped.
    model_.setStartAtLogin(checked).then([section = QPointer<StartupSection>(this)] {
      if (section) section->render();
    });
  });
  connect(&model_, &AppModel::preferencesChanged, this, &StartupSection::render);
  // The base class also reacts to this signal, for the title and the caption. This connection
  // covers the checkbox label.
  connect(&model_, &AppModel::languageChanged, this, &StartupSection::retranslate);
  retranslate();
  render();
}

void StartupSection::retranslate() { startAtLogin_->setText(textOf(model_, TextKey::startAtLogin)); }

void StartupSection::render() { startAtLogin_->setChecked(model_.preferences().startAtLogin); }

}  // namespace corvina
