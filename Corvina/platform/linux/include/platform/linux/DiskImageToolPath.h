#pragma once

#include <filesystem>

namespace corvina {

// Where tessary-diskimage is for the program in programFolder: beside it in the build tree, or
// in libexec/tessary/ of the prefix it is installed in. The installed place when neither holds
// an executable file, so that a missing tool is reported where it belongs.
std::filesystem::path diskImageToolPath(const std::filesystem::path& programFolder);

}  // namespace corvina
