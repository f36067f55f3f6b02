#pragma once

#include <QString>

namespace corvina {

// The desktop's file manager.
class FileViewer {
public:
  virtual ~FileViewer() = default;
  virtual void openFolder(const QString& folder) = 0;
  // Shows the file selected in its folder, or at least opens the folder.
  virtual void revealFile(const QString& file) = 0;
};

}  // namespace corvina
