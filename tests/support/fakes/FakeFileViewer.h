#pragma once

#include "platform/FileViewer.h"

#include <QStringList>

namespace corvina::fakes {

// Records what would have been shown in the file manager.
class FakeFileViewer final : public FileViewer {
public:
  const QStringList& openedFolders() const noexcept { return openedFolders_; }
  const QStringList& revealedFiles() const noexcept { return revealedFiles_; }

  void openFolder(const QString& folder) override { openedFolders_.append(folder); }
  void revealFile(const QString& file) override { revealedFiles_.append(file); }

private:
  QStringList openedFolders_;
  QStringList revealedFiles_;
};

}  // namespace corvina::fakes
