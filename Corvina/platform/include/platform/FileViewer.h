#pragma once

#include <QString>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

namespace corvina {

// The desktop's file manager.
class FileViewer {
public:
  virtual ~FileViewer() = default;
  // True once something took the folder: the file manager, or the default handler for folders.
  virtual QCoro::Task<bool> openFolder(QString folder) = 0;
  // Shows the file selected in its folder, or at least opens the folder.
  virtual void revealFile(const QString& file) = 0;
};

}  // namespace corvina
