/*
 * Applies the model's current language to the whole application on each language change: the
 * default locale, the application font's family and the translator for Qt's own texts. The
 * translator is reloaded only when its file name differs from the loaded one, and it is removed
 * when this object is destroyed.
 */
#include "views/LocaleBinding.h"

#include "views/Texts.h"
#include "views/Theme.h"

#include "model/AppModel.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>

namespace corvina {
namespace {

QString qtTranslationName(lockcore::Language language) {
  switch (language) {
  case lockcore::Language::japanese: return QStringLiteral("qtbase_ja");
  case lockcore::Language::traditionalChinese: return QStringLiteral("qtbase_zh_TW");
  case lockcore::Language::simplifiedChinese: return QStringLiteral("qtbase_zh_CN");
  case lockcore::Language::korean: return QStringLiteral("qtbase_ko");
  }
  // Reached only for a value outside the four cases, and then uses the Japanese file.
  return QStringLiteral("qtbase_ja");
}

}  // namespace

LocaleBinding::LocaleBinding(const AppModel& model, QObject* parent) : QObject(parent), model_(model) {
  connect(&model_, &AppModel::languageChanged, this, &LocaleBinding::apply);
  apply();
}

LocaleBinding::~LocaleBinding() { QCoreApplication::removeTranslator(&translator_); }

void LocaleBinding::apply() {
  const lockcore::Language language = model_.currentLanguage();
  QLocale::setDefault(QLocale(fromUtf8(lockcore::rawValue(language))));

  QFont font = QApplication::font();
  font.setFamilies({Theme::fontFamily(language)});
  QApplication::setFont(font);

  const QString name = qtTranslationName(language);
  if (name == loaded_) return;
  QCoreApplication::removeTranslator(&translator_);
  // Cleared before loading, so a failed load leaves no name and the next call tries again.
  loaded_.clear();
  if (translator_.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&translator_);
    loaded_ = name;
  }
}

}  // namespace corvina
