#pragma once

#include "views/PasswordTarget.h"

#include "LockCore/TextKey.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace corvina {

class AppModel;
class AppPasswordSection;
class AutoLockSection;
class EmptyState;
class FolderPasswordSection;
class LanguageSection;
class Notice;
class SecuritySection;
class SettingsSection;
class StartupSection;

// The settings: six sections, each shown while it matches the settings search, or the
// no-results state when none does. The vault form and the password editor are asked for with
// signals.
class SettingsPage : public QWidget {
  Q_OBJECT

public:
  explicit SettingsPage(AppModel& model, QWidget* parent = nullptr);

  const QString& query() const noexcept { return query_; }
  void setQuery(const QString& query);
  // Whether the section with the title (one of kSettingTitles) matches the query.
  bool matches(lockcore::TextKey title) const;

  // The section of a settings title.
  SettingsSection* section(lockcore::TextKey title) const;
  FolderPasswordSection* folderPasswordSection() const noexcept { return folderPassword_; }
  AppPasswordSection* appPasswordSection() const noexcept { return appPassword_; }
  LanguageSection* languageSection() const noexcept { return language_; }
  AutoLockSection* autoLockSection() const noexcept { return autoLock_; }
  StartupSection* startupSection() const noexcept { return startup_; }
  SecuritySection* securitySection() const noexcept { return security_; }
  EmptyState* emptyState() const noexcept { return empty_; }
  Notice* passwordChangedNotice() const noexcept { return passwordChanged_; }

  // Says for a while, above the sections, that a password was changed.
  void showPasswordChanged();

signals:
  void createRequested();
  void passwordEditRequested(const corvina::PasswordTarget& target);

private:
  void renderSections();

  AppModel& model_;
  QString query_;
  FolderPasswordSection* folderPassword_;
  AppPasswordSection* appPassword_;
  LanguageSection* language_;
  AutoLockSection* autoLock_;
  StartupSection* startup_;
  SecuritySection* security_;
  SettingsSection* privacy_;
  QList<SettingsSection*> sections_;
  EmptyState* empty_;
  Notice* passwordChanged_;
  QTimer* passwordChangedShown_;
};

}  // namespace corvina
