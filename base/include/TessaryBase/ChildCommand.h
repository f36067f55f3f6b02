#pragma once

#include <string>
#include <vector>

namespace tessarybase {

// A program to run as a child process, and how it starts.
struct ChildCommand {
  // How the program is found: by its absolute path, or by its name on PATH.
  enum class Lookup { absolutePath, searchPath };
  // The process group it runs in. In a group of its own, a terminal's Ctrl+C meant for the
  // caller does not cut it short, and at its deadline the whole group is ended. In a session of
  // its own, it and a daemon it leaves behind also outlive whoever ends the caller's group.
  enum class Group { callers, own, ownSession };
  // Whether its standard output and error come back to the caller or go to /dev/null: a daemon
  // it leaves behind must hold no pipe that the caller reads to the end.
  enum class Output { captured, discarded };

  std::string program{};
  std::vector<std::string> arguments{};
  Lookup lookup = Lookup::absolutePath;
  Group group = Group::own;
  Output output = Output::captured;
  // In "/": a daemon that kept the caller's working folder would keep its filesystem busy.
  bool startsInRoot = false;
};

}  // namespace tessarybase
