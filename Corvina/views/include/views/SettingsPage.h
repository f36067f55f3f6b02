#pragma once

#include "LockCore/TextKey.h"

#include <QList>
#include <QWidget>

namespace corvina {

class AppModel;
class AppPasswordSection;
class AutoLockSection;
class ContentView;
class EmptyState;
class FolderPasswordSection;
class LanguageSection;
class SecuritySection;
class SettingsSection;

// The settings: six sections, each shown while it matches the settings search, or the
// no-results state when none does.
class SettingsPage : public QWidget {
  Q_OBJECT

public:
  SettingsPage(AppModel& model, ContentView& view, QWidget* parent = nullptr);

  // The section of a settings title.
  SettingsSection* section(lockcore::TextKey title) const;
  FolderPasswordSection* folderPasswordSection() const noexcept { return folderPassword_; }
  AppPasswordSection* appPasswordSection() const noexcept { return appPassword_; }
  LanguageSection* languageSection() const noexcept { return language_; }
  AutoLockSection* autoLockSection() const noexcept { return autoLock_; }
  SecuritySection* securitySection() const noexcept { return security_; }
  EmptyState* emptyState() const noexcept { return empty_; }

private:
  void renderSections();

  ContentView& view_;
  FolderPasswordSection* folderPassword_;
  AppPasswordSection* appPassword_;
  LanguageSection* language_;
  AutoLockSection* autoLock_;
  SecuritySection* security_;
  SettingsSection* privacy_;
  QList<SettingsSection*> sections_;
  EmptyState* empty_;
};

}  // namespace corvina
