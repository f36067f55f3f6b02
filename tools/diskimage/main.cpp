// tessary-diskimage: encrypted disk images for Tessary. An image is a NAME.sparsebundle folder
// holding a gocryptfs store; attached images are FUSE mounts in ~/Vaults. Exit status 0 means
// success; a failure exits with 1, or 2 for a wrong password, and one line on standard error.

#include "ToolError.h"
#include "Verbs.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Verb {
  std::string_view name;
  void (*run)(diskimage::verbs::Arguments);
};

constexpr std::array kVerbs{
    Verb{"info", diskimage::verbs::info},     Verb{"isencrypted", diskimage::verbs::isEncrypted},
    Verb{"create", diskimage::verbs::create}, Verb{"attach", diskimage::verbs::attach},
    Verb{"detach", diskimage::verbs::detach}, Verb{"chpass", diskimage::verbs::changePassword},
};

// A descriptor 0 to 2 that is closed would be taken by the next file opened, and a child's
// output could land in it.
void openStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  }
}

// A crash must not write a password to a core file. The limit is inherited by gocryptfs, which
// holds the volume's key for as long as the vault is attached.
void forbidCoreDumps() {
  const rlimit none{0, 0};
  if (::setrlimit(RLIMIT_CORE, &none) != 0 || ::prctl(PR_SET_DUMPABLE, 0) != 0) {
    throw diskimage::ToolError("cannot turn core dumps off");
  }
}

// One line, whatever a path in the reason holds.
void report(std::string reason) {
  std::replace_if(
      reason.begin(), reason.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::fprintf(stderr, "tessary-diskimage: %s\n", reason.c_str());
}

void run(std::string_view verbName, diskimage::verbs::Arguments arguments) {
  for (const Verb& verb : kVerbs) {
    if (verb.name == verbName) return verb.run(arguments);
  }
  throw diskimage::ToolError(
      {"unknown verb '", verbName, "'; verbs: info, isencrypted, create, attach, detach, chpass"});
}

}  // namespace

int main(int argc, char** argv) {
  openStandardDescriptors();
  // A caller that stops reading must not end the tool halfway through an operation.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  try {
    forbidCoreDumps();
    if (arguments.empty()) throw diskimage::ToolError("usage: tessary-diskimage VERB ARGUMENTS...");
    run(arguments.front(), diskimage::verbs::Arguments(arguments).subspan(1));
    return 0;
  } catch (const diskimage::ToolError& error) {
    report(error.what());
    return error.status();
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report("unexpected failure");
  }
  return diskimage::kFailureStatus;
}
