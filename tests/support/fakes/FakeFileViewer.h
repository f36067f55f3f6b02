#pragma once

#include "platform/FileViewer.h"

#include <QStringList>

namespace corvina::fakes {

// Records what would have been shown in the file manager; a desktop without one on request.
class FakeFileViewer final : public FileViewer {
public:
  const QStringList& openedFolders() const noexcept { return openedFolders_; }
  const QStringList& revealedFiles() const noexcept { return revealedFiles_; }
  void setFileManagerMissing(bool missing = true) noexcept { missing_ = missing; }

  QCoro::Task<bool> openFolder(QString folder) override {
    if (missing_) co_return false;
    openedFolders_.append(folder);
    co_return true;
  }
  void revealFile(const QString& file) override { revealedFiles_.append(file); }

private:
  QStringList openedFolders_;
  QStringList revealedFiles_;
  bool missing_ = false;
};

}  // namespace corvina::fakes
