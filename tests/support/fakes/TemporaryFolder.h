#pragma once

#include <filesystem>
#include <string>

namespace corvina::fakes {

// A fresh folder under the system's temporary folder, in canonical form, removed with its
// contents when dropped. A model keeping its settings here must have finished its writes
// (await AppModel::flushSettings()) before the folder goes, or its last write recreates it.
class TemporaryFolder {
public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }
  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

private:
  std::filesystem::path path_;
};

}  // namespace corvina::fakes
