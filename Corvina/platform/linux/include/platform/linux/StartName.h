#pragma once

#include <string>
#include <vector>

namespace corvina {

// The names by which a path reaches a program file. A binary installed under several names (vim
// as vim, view and editor; a multi-call binary; tool-a and tool-b linked to one file) behaves by
// the name it was started under, so the name, not the file, tells which application runs.
struct StartName {
  // The file names of the path and of each link followed from it, up to the program file. The
  // program's own name counts only when the path is the program file itself: reached through a
  // link, it is the one file every name shares.
  std::vector<std::string> names;
  // The path is the program file itself, no link in between.
  bool direct = false;

  // How path reaches program (a canonical path, as /proc/PID/exe shows it). A path that does
  // not lead there, or does not exist, is known by its own file name alone.
  static StartName of(const std::string& path, const std::string& program);

  // A name that leads nowhere known: only itself, direct when it is the program's own name.
  static StartName named(const std::string& name, const std::string& program);

  // Whether a process started under this name runs the program an entry reaches under
  // `entry`: started as the program file itself, or under a name the entry uses.
  bool runs(const StartName& entry) const;
};

}  // namespace corvina
