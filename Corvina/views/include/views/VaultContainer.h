#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvina {

// Where the vault form creates a new vault's image: a hidden ".Tessary-NAME.sparsebundle" in the
// folder the person chose, NAME being the vault's name reduced to characters every file system
// and tool takes as they are.
class VaultContainer {
public:
  VaultContainer() = delete;

  // The name without surrounding blanks and line breaks, each character (grapheme cluster) that
  // is not an ASCII letter, digit, "-" or "_" turned into one "_".
  static QString mappedName(const QString& name);

  // The image's path in the folder, or none while the name is blank. When that file name is
  // taken, "-2", "-3", ... goes before ".sparsebundle", the first that is free, so vaults whose
  // names map alike (two names in Japanese) each get their own image.
  static std::optional<QString> path(const QString& folder, const QString& name,
                                     const std::function<bool(const QString& path)>& isTaken);
};

}  // namespace corvina
