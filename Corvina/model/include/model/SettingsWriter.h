#pragma once

#include <QFuture>
#include <QObject>

#include <filesystem>
#include <optional>
#include <string>

namespace corvina {

// Writes the settings file off the main thread, one write at a time and in order. A write asked
// for while another runs replaces any older one still waiting: only the latest content matters.
// Writes still waiting when the writer is destroyed are carried out all the same.
class SettingsWriter : public QObject {
  Q_OBJECT

public:
  SettingsWriter(std::filesystem::path file, QObject* parent);
  ~SettingsWriter() override;

  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  // Creates the folder (0700) when missing, then replaces the file (0600) atomically. A folder
  // another user could change fails the write and keeps what is in it.
  void write(std::string bytes);

  // No write running or waiting.
  bool idle() const noexcept { return !running_.has_value() && !waiting_.has_value(); }

signals:
  // One write has ended; false when the folder or the file could not be written.
  void written(bool ok);
  // Everything asked for so far has been written or has failed.
  void drained();

private:
  void startWaiting();

  std::filesystem::path file_;
  std::optional<QFuture<bool>> running_;
  std::optional<std::string> waiting_;
};

}  // namespace corvina
