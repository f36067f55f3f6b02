#pragma once

#include <span>
#include <string>
#include <vector>

namespace corvina {

// The words of an Exec line from the program that really runs: a leading "env NAME=VALUE ...",
// the common launch wrappers that end by running the rest (nice, ionice, nohup, setsid, stdbuf,
// taskset, chrt, prime-run, ...) and "sh -c 'exec program ...'" are looked through. A shell
// given a script of more than one plain command stays the program, with its script. Empty when
// nothing is left to run.
std::vector<std::string> lookThroughWrappers(std::span<const std::string> words);

}  // namespace corvina
