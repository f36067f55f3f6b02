#pragma once

#include "platform/linux/OwnProcesses.h"
#include "platform/linux/ProcFs.h"
#include "platform/linux/ProcessFacts.h"
#include "platform/linux/ProcessRecord.h"
#include "platform/linux/ProgramRunWatch.h"
#include "platform/linux/RestrictedCommands.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvina {

class PidWindow;

// Reads the running processes of this user and what each shows of the restricted entries (see
// ProcessFacts). That reading is most of the cost of a listing, and none of it changes while the
// process keeps running the same program, so it is kept from one listing to the next. A young
// process is read afresh: launchers move a new process into its application's unit just after
// starting it. A process already seen is read again only when its pid may have been handed out
// again (PidWindow), its parent has gone, or it runs another program. Only a run of one of the
// restricted programs (ProgramRunWatch) can make a process one of their applications, so
// between such runs the program is checked (one readlink of /proc/PID/exe) only where it
// decides the identification: processes that match, run a restricted program or their parent's.
// Other users' processes, kernel threads and zombies seen before cost nothing, except that
// other users' are looked at again after such a run: a helper waiting as root (pkexec, sg)
// drops to the user and runs the program in its own process.
class ProcessReader {
public:
  // settledAfter: the age from which a process's reading is kept. procRoot: where /proc is.
  explicit ProcessReader(OwnProcesses own, std::chrono::seconds settledAfter = std::chrono::seconds(10),
                         std::string procRoot = "/proc");

  void setRestrictedCommands(RestrictedCommands commands);

  // Lists the processes again; true when the records changed since the previous listing.
  bool update();
  // The records as of the last listing. Kernel threads, zombies, other users' processes and
  // Tessary's own are left out.
  std::vector<ProcessRecord> records() const;
  // Both of the above.
  std::vector<ProcessRecord> read();

  const ProcFs& proc() const noexcept { return proc_; }

private:
  struct Known {
    std::uint64_t startTime = 0;
    std::string name;
    ProcessRecord record;
    std::optional<std::string> program;  // where /proc/PID/exe pointed; none when hidden
    bool listed = true;                  // false: another user's, a kernel thread or a zombie
    bool otherUsers = false;             // not listed as another user's, which it may stop being
    bool own = false;                    // one of Tessary's own processes
    bool complete = false;               // everything identification reads could be read

    bool shown() const noexcept { return listed && !own; }
    bool sameShownAs(const Known& other) const {
      return shown() == other.shown() && (!shown() || record == other.record);
    }
  };

  // The process as this listing sees it; none when it has gone.
  std::optional<Known> look(pid_t pid, uid_t user, std::uint64_t now, const Known* previous) const;
  Known identify(pid_t pid, const ProcStat& stat) const;
  // A process seen before that nothing can have changed: its pid was not handed out again, and
  // for one of the user's, its parent is still there and it runs the same program.
  // everyProgram: whether the program of every process is to be checked, not only where it matters.
  bool isUnchanged(pid_t pid, const Known& known, const PidWindow& handedOut, std::uint64_t now,
                   bool everyProgram) const;
  bool programMatters(const Known& known) const;
  // The pid is in this listing and still names the process it named in the previous one.
  bool stays(pid_t pid, const PidWindow& handedOut) const;
  // Its reading may be kept: complete, old enough, and its program known. A process that hides
  // its program could run another one unseen, so it is read at every listing.
  bool isSettled(const Known& known, std::uint64_t now) const;
  ProcessFacts facts(pid_t pid, bool& complete) const;
  // The path argv[0] names, found on the process's PATH when it is a bare name; none when no
  // file there has that name.
  std::optional<std::string> startPathOf(pid_t pid, const std::string& argv0, const std::string& environment) const;
  // The restricted program that path leads to; empty when it leads to none.
  std::string restrictedProgramAt(const std::string& startPath) const;

  OwnProcesses own_;
  std::uint64_t settledTicks_;
  ProcFs proc_;
  RestrictedCommands commands_;
  QStringList applicationFolders_;
  std::map<pid_t, Known> known_;
  std::vector<pid_t> pids_;             // the last listing's, kept for its capacity
  std::optional<pid_t> lastPidBefore_;  // as read before the previous listing
  ProgramRunWatch runs_;
  int listingsCheckingEveryProgram_ = 0;
};

}  // namespace corvina
