#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace corvina {

// What the command line asks of this start.
struct StartOptions {
  bool background = false;  // the tray only, as at login: the window opens when asked for

  friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

// The options after the program name, once Qt has taken its own; none for anything unknown.
// --version is answered earlier, by asksForVersion().
std::optional<StartOptions> parseStartOptions(std::span<const std::string_view> arguments);

// Whether the raw command line asks for the version: answered before any display is opened.
bool asksForVersion(int argc, char* const* argv);

}  // namespace corvina
