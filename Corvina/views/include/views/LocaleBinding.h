#pragma once

#include <QObject>
#include <QTranslator>

namespace corvina {

class AppModel;

// Carries the display language to what the text table does not reach: Qt's own texts (standard
// buttons, context menus, file dialogs), the application font, whose family gives Han characters
// their regional shapes, and the default locale.
class LocaleBinding : public QObject {
  Q_OBJECT

public:
  explicit LocaleBinding(const AppModel& model, QObject* parent = nullptr);
  ~LocaleBinding() override;

  LocaleBinding(const LocaleBinding&) = delete;
  LocaleBinding& operator=(const LocaleBinding&) = delete;

  // The Qt translation file loaded for the current language ("qtbase_ja", ...); empty when
  // none could be loaded.
  const QString& loadedTranslation() const noexcept { return loaded_; }

private:
  void apply();

  const AppModel& model_;
  QTranslator translator_;
  QString loaded_;
};

}  // namespace corvina
