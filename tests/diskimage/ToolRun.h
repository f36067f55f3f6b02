#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::test {

// What one run of a program gave back.
struct ToolRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs a program with the bytes on its standard input and reads its standard output and error
// to their ends. The environment is this process's with `environment` laid over it. Reading to
// the end means a daemon that kept either stream open would hang the test.
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string_view input = {},
                   const std::map<std::string, std::string>& environment = {});

// The built tessary-diskimage (TESSARY_BIN_DIR).
std::string toolPath();

// Runs tessary-diskimage.
ToolRun runTool(const std::vector<std::string>& arguments, std::string_view input = {},
                const std::map<std::string, std::string>& environment = {});

// One password as the tool takes it: its bytes and one zero byte.
std::string passwordInput(std::string_view password);

}  // namespace tessary::test
