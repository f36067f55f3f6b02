/*
 * Creates a uniquely named folder under the system temporary directory with mkdtemp and deletes it
 * recursively on destruction. Every filesystem error is ignored there, so the destructor never
 * throws.
 */
#include "fakes/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace corvina::fakes {

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessary-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created folder's
  // path; on failure it throws with errno.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::system_category(), "mkdtemp");
  path_ = std::filesystem::canonical(pattern);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Make every folder writable again first: a test may have locked some down.
  for (auto entry = std::filesystem::recursive_directory_iterator(path_, ignored);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
    // Symlinked folders are skipped, so permissions are changed only on real folders inside the
    // tree.
    if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
      std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvina::fakes
