/*
 * Reads the start options from the command-line arguments, and separately looks for --version in
 * the raw argv.
 */
#include "app/StartOptions.h"

namespace corvina {

namespace {

constexpr std::string_view kBackground = "--background";
constexpr std::string_view kVersion = "--version";

}  // namespace

// Any argument other than --background, --version included, yields none; an empty list gives the
// defaults.
std::optional<StartOptions> parseStartOptions(std::span<const std::string_view> arguments) {
  StartOptions options;
  for (const std::string_view argument : arguments) {
    if (argument == kBackground) {
      options.background = true;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

bool asksForVersion(int argc, char* const* argv) {
  for (int index = 1; index < argc; ++index) {
    if (argv[index] == kVersion) return true;
  }
  return false;
}

}  // namespace corvina
