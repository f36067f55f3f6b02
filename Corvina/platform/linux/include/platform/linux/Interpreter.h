#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// Whether a program file runs whatever script or code it is given (python3.11, perl, node, java,
// sh, bash, ...): running it says nothing about which application it is.
bool isInterpreter(std::string_view programFile);

// The interpreter line of a script ("#!/usr/bin/python3 -u" gives {"/usr/bin/python3", "-u"});
// none when the file is no script. Reads only the file's first line, without blocking.
std::optional<std::vector<std::string>> shebangOf(const std::string& file);

}  // namespace corvina
