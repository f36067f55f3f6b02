#pragma once

#include "platform/FileViewer.h"

#include <QDBusConnection>
#include <QObject>

namespace corvina {

// The desktop's file manager through org.freedesktop.FileManager1 on the session bus (which
// starts it when it is only activatable); when that fails, the folder opens with the default
// handler for folders; when that has none either, the folder did not open. Nothing waits for the
// file manager to show it.
class FileManagerViewer final : public QObject, public FileViewer {
  Q_OBJECT

public:
  explicit FileManagerViewer(QDBusConnection sessionBus, QObject* parent = nullptr);

  QCoro::Task<bool> openFolder(QString folder) override;
  // Falls back to opening the file's folder.
  void revealFile(const QString& file) override;

private:
  QCoro::Task<bool> show(QString method, QString path, QString fallbackFolder);

  QDBusConnection bus_;
};

}  // namespace corvina
