#pragma once

#include "model/Preferences.h"
#include "model/Published.h"

#include <QObject>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <filesystem>
#include <functional>

namespace corvina {

class SettingsWriter;

// The preferences and the file that keeps them. Every change is announced, then saved off the
// main thread. A file found damaged at start-up is never overwritten in that run.
class SettingsStore : public QObject {
  Q_OBJECT

public:
  explicit SettingsStore(std::filesystem::path file, QObject* parent = nullptr);

  const std::filesystem::path& file() const noexcept { return file_; }
  const Preferences& preferences() const noexcept { return preferences_; }
  // False once the file was found damaged: nothing is saved in this run.
  bool available() const noexcept { return available_.get(); }

  // Reads the file; the defaults stay when there is none.
  void load();
  // Edits a copy of the preferences, announces what changed, then saves.
  void updatePreferences(const std::function<void(Preferences&)>& edit);
  // Writes the preferences atomically; a failure is reported by failed() once the write has ended.
  void save();
  // Resumes once every save asked for so far has ended.
  QCoro::Task<> flush();

signals:
  void preferencesChanged();
  void languageChanged();
  void appsChanged();
  void availableChanged();
  // The file could not be read or written.
  void failed();

private:
  void setPreferences(Preferences preferences);

  std::filesystem::path file_;
  Preferences preferences_;
  Published<bool, SettingsStore> available_{this, &SettingsStore::availableChanged, true};
  SettingsWriter* writer_;  // a child of the store
};

}  // namespace corvina
