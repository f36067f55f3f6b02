#pragma once

#include <filesystem>
#include <string>

namespace corvina::fakes {

// A fresh folder under the system's temporary folder, in canonical form, removed with its
// contents when dropped.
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
