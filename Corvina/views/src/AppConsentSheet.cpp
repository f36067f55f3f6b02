/*
 * A sheet where the person acknowledges restricting a candidate app. It shows the app's icon and
 * name, the consent text and a warning notice. Confirming only accepts the dialog; no model call
 * is made here.
 */
#include "views/AppConsentSheet.h"

#include "views/ApplicationIcon.h"
#include "views/Notice.h"
#include "views/TextLabel.h"
#include "views/Texts.h"

#include "model/AppModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvina {

using lockcore::TextKey;

AppConsentSheet::AppConsentSheet(AppModel& model, RestrictedApp candidate, QWidget* parent)
    : Sheet(model, 500, parent),
      candidate_(std::move(candidate)),
      title_(new TextLabel(TextStyle::title)),
      consent_(new TextLabel(TextStyle::body)) {
  // The app's own name is shown as it is and is never translated.
  auto* name = new TextLabel(TextStyle::headline);
  name->setText(candidate_.name);
  auto* app = new QHBoxLayout;
  app->setSpacing(10);
  // An app with no application entry gets an empty icon name.
  const std::optional<ApplicationEntry> entry = model.restriction().applicationEntry(candidate_.path);
  auto* icon = new ApplicationIcon(entry ? entry->iconName : QString(), 32);
  icon->setObjectName(QStringLiteral("applicationIcon"));
  app->addWidget(icon);
  app->addWidget(name, 1);

  body()->addWidget(title_);
  body()->addLayout(app);
  body()->addWidget(consent_);
  body()->addWidget(new Notice(model, TextKey::appWarning, Symbol::infoCircle, true));
  retranslate();
}

void AppConsentSheet::retranslate() {
  const QString title = textOf(model(), TextKey::appConsentTitle);
  setWindowTitle(title);
  title_->setText(title);
  consent_->setText(textOf(model(), TextKey::appConsent));
  confirmButton()->setText(textOf(model(), TextKey::acknowledge));
}

void AppConsentSheet::confirm() { accept(); }

}  // namespace corvina
