/*
 * Parses one line of a process's stat file into its name, state, parent pid, start time and
 * whether it is a kernel thread; other fields are skipped, and a malformed needed field makes the
 * whole parse fail.
 */
#include "platform/linux/ProcStat.h"

#include <charconv>

namespace corvina {

namespace {

constexpr std::uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD

template <class T>
bool parseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12" parses, while "12x" or an empty field fails.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<ProcStat> ProcStat::parse(std::string_view line) {
  // The command name in parentheses may hold spaces and parentheses itself; the fields after it
  // start at the last ')'.
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  std::string_view rest = line.substr(close + 1);

  ProcStat stat;
  stat.name = line.substr(open + 1, close - open - 1);
  std::uint64_t flags = 0;
  bool haveStartTime = false;
  // Fields are numbered as in the kernel's stat format, the state being the third, and the loop
  // stops once field 22 is read. For "7 (a b) S 1 ..." the name is "a b", the state 'S' and the
  // parent 1.
  for (int field = 3; !rest.empty() && !haveStartTime; ++field) {
    const auto begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const auto end = rest.find_first_of(" \n");
    const std::string_view value = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);

    switch (field) {
    case 3:
      if (value.size() != 1) return std::nullopt;
      stat.state = value.front();
      break;
    case 4:
      if (!parseNumber(value, stat.parent)) return std::nullopt;
      break;
    case 9:
      if (!parseNumber(value, flags)) return std::nullopt;
      break;
    case 22:
      if (!parseNumber(value, stat.startTime)) return std::nullopt;
      haveStartTime = true;
      break;
    default: break;
    }
  }
  if (!haveStartTime) return std::nullopt;
  stat.kernelThread = (flags & kKernelThreadFlag) != 0;
  return stat;
}

}  // namespace corvina
