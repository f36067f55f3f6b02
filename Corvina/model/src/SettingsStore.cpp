/*
 * Holds the preferences in memory, fills them once from the file, and saves every edit through
 * SettingsWriter. updatePreferences edits a copy, publishes it through setPreferences, and then
 * queues a save. A damaged file marks the store unavailable, so the file is left untouched for the
 * rest of the run. Write and encoding failures are reported through `failed`.
 */
#include "model/SettingsStore.h"

#include "model/LifetimeBound.h"
#include "model/SettingsFile.h"
#include "model/SettingsWriter.h"

#include "logging/FailureLog.h"
#include "logging/Logging.h"

#include "LockCore/Json.h"

#include <string>

namespace corvina {

SettingsStore::SettingsStore(std::filesystem::path file, QObject* parent)
    : QObject(parent), file_(std::move(file)), writer_(new SettingsWriter(file_, this)) {
  // Each finished write that failed is reported, even if a later write succeeds.
  connect(writer_, &SettingsWriter::written, this, [this](bool ok) {
    if (!ok) emit failed();
  });
}

void SettingsStore::load() {
  SettingsLoad load = loadSettings(file_);
  switch (load.outcome) {
  case SettingsLoad::absent: break;
  case SettingsLoad::loaded: setPreferences(std::move(load.preferences)); break;
  case SettingsLoad::damaged:
    // Never overwritten in this run: whatever is in it stays for the user to recover.
    qCWarning(tessarySettings).noquote() << QString::fromStdString(file_.string()) << load.problem.c_str()
                                         << "- nothing will be saved in this run";
    available_.set(false);
    emit failed();
    break;
  }
}

void SettingsStore::updatePreferences(const std::function<void(Preferences&)>& edit) {
  // Editing a copy lets setPreferences compare the old and new values and emit only what changed.
  Preferences changed = preferences_;
  edit(changed);
  setPreferences(std::move(changed));
  // The save runs even when the edit changed nothing.
  save();
}

void SettingsStore::save() {
  if (!available()) {
    emit failed();
    return;
  }
  std::string bytes;
  try {
    bytes = lockcore::encodeJson(toJson(preferences_));
  } catch (...) {
    logFailure(tessarySettings, QStringLiteral("encoding the settings"), std::current_exception());
    emit failed();
    return;
  }
  writer_->write(std::move(bytes));
}

QCoro::Task<> SettingsStore::flush() {
  // The loop re-checks idle because a drained signal can be followed at once by a new write.
  while (!writer_->idle()) {
    co_await nextSignal(writer_, &SettingsWriter::drained);
  }
}

void SettingsStore::setPreferences(Preferences preferences) {
  // Equal preferences emit nothing. Otherwise preferencesChanged comes first, then the narrower
  // signals.
  if (preferences == preferences_) return;
  const bool languageChanges = preferences.language != preferences_.language;
  const bool appsChange = preferences.apps != preferences_.apps;
  preferences_ = std::move(preferences);
  emit preferencesChanged();
  if (languageChanges) emit languageChanged();
  if (appsChange) emit appsChanged();
}

}  // namespace corvina
