#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessary::test {

// The whole file, read to its end (files in /proc included); nullopt when it cannot be read.
std::optional<std::string> tryReadFile(const std::filesystem::path& file);
// The whole file; an empty string when it cannot be read.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& contents);

}  // namespace tessary::test
