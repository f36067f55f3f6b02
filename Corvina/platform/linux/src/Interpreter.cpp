#include "platform/linux/Interpreter.h"

#include "TessaryBase/RegularFile.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace corvina {

namespace {

// Program names, each also with a version after it (python3.11, ruby3.1, lua5.4, php8.2).
constexpr auto kInterpreters = std::to_array<std::string_view>(
    {"sh",   "bash",    "dash",  "zsh",  "ksh",    "mksh", "fish",   "csh",      "tcsh", "python",
     "pypy", "perl",    "ruby",  "node", "nodejs", "java", "lua",    "luajit",   "php",  "tclsh",
     "wish", "Rscript", "julia", "gjs",  "guile",  "mono", "dotnet", "electron", "deno", "bun"});

bool isVersion(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
}

// The kernel reads at most this much of the first line.
constexpr std::size_t kShebangBytes = 256;

}  // namespace

bool isInterpreter(std::string_view programFile) {
  const std::string name = std::filesystem::path(programFile).filename().string();
  return std::any_of(kInterpreters.begin(), kInterpreters.end(), [&name](std::string_view interpreter) {
    return name.starts_with(interpreter) && isVersion(std::string_view(name).substr(interpreter.size()));
  });
}

std::optional<std::vector<std::string>> shebangOf(const std::string& file) {
  const auto start = tessarybase::readRegularFileStart(file, kShebangBytes);
  if (!start || !start->starts_with("#!")) return std::nullopt;
  const std::string_view line = std::string_view(*start).substr(2, start->find('\n') - 2);
  // The interpreter, then everything after it as one argument, as the kernel passes it.
  const auto begin = line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return std::nullopt;
  const auto end = line.find_first_of(" \t", begin);
  std::vector<std::string> words{std::string(line.substr(begin, end - begin))};
  if (end != std::string_view::npos) {
    const auto argumentBegin = line.find_first_not_of(" \t", end);
    const auto argumentEnd = line.find_last_not_of(" \t\r");
    if (argumentBegin != std::string_view::npos && argumentEnd >= argumentBegin) {
      words.emplace_back(line.substr(argumentBegin, argumentEnd - argumentBegin + 1));
    }
  }
  return words;
}

}  // namespace corvina
