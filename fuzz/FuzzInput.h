#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace fuzzing {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }

// A private folder for the targets that read their input from a file, removed at exit.
const std::filesystem::path& scratchFolder();

// Replaces the file's content with the input.
void writeFile(const std::filesystem::path& file, std::string_view content);

}  // namespace fuzzing
