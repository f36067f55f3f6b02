#pragma once

#include "TessaryBase/UniqueFd.h"

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace diskimage {

// One helper program run to its end. It is found on PATH, reads its standard input from a pipe
// the tool feeds, writes its standard output and error to /dev/null, runs in "/" and inherits no
// other descriptor: a daemon it leaves behind (gocryptfs) must hold nothing of the tool's caller,
// or a caller reading the tool's output to its end would wait until that daemon exits.
class ChildProcess {
public:
  // A program that leaves a daemon behind starts a session of its own: a caller that ends the
  // tool's process group (at a time limit, say) must not take the daemon of a mounted vault
  // with it.
  enum class Session { shared, own };

  // Throws ToolError when the program is not installed or cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               Session session = Session::shared);
  // Waits for a child that was not waited for, so none is left behind.
  ~ChildProcess();

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes the bytes to the child's standard input and closes it. A child that stopped reading
  // early is not an error here: its exit status tells.
  void closeInput(std::span<const std::uint8_t> input);

  // The exit status, or 128 plus the signal number when a signal ended the child.
  int wait();

  // Starts the program, feeds it the input and returns its exit status.
  static int run(const std::string& program, const std::vector<std::string>& arguments,
                 std::span<const std::uint8_t> input = {}, Session session = Session::shared);

private:
  pid_t pid_ = -1;
  tessarybase::UniqueFd input_;
};

}  // namespace diskimage
