#include "platform/linux/LaunchWrappers.h"

#include "platform/linux/GLibPointers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace corvina {

namespace {

struct Wrapper {
  std::string_view name;
  std::vector<std::string_view> valueOptions;  // options whose value is the next word
  int operands = 0;                            // words before the program (taskset's mask)
  bool assignments = false;                    // NAME=VALUE words before the program (env)
};

const std::array<Wrapper, 14> kWrappers{{
    {"env", {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}, 0, true},
    {"nice", {"-n", "--adjustment"}},
    {"ionice", {"-c", "--class", "-n", "--classdata"}},
    {"nohup", {}},
    {"setsid", {}},
    {"stdbuf", {"-i", "-o", "-e", "--input", "--output", "--error"}},
    {"taskset", {}, 1},
    {"chrt", {"-T", "--sched-runtime", "-P", "--sched-period", "-D", "--sched-deadline"}, 1},
    {"prime-run", {}},
    {"optirun", {}},
    {"primusrun", {}},
    {"pvkrun", {}},
    {"gamemoderun", {}},
    {"firejail", {}},
}};

const std::array<std::string_view, 4> kShells{"sh", "bash", "dash", "zsh"};

std::string fileName(const std::string& word) { return std::filesystem::path(word).filename().string(); }

bool isAssignment(const std::string& word) {
  const auto equals = word.find('=');
  return equals != std::string::npos && equals > 0 && !word.starts_with('-');
}

const Wrapper* wrapperNamed(const std::string& name) {
  const auto found = std::find_if(kWrappers.begin(), kWrappers.end(),
                                  [&name](const Wrapper& wrapper) { return wrapper.name == name; });
  return found == kWrappers.end() ? nullptr : &*found;
}

// The position of the wrapped program's word after the wrapper's own options and operands.
std::size_t skipWrapper(const Wrapper& wrapper, std::span<const std::string> words, std::size_t at) {
  for (++at; at < words.size() && words[at].starts_with('-'); ++at) {
    if (words[at] == "--") return at + 1;
    const bool takesValue =
        std::find(wrapper.valueOptions.begin(), wrapper.valueOptions.end(), words[at]) != wrapper.valueOptions.end();
    if (takesValue) ++at;
  }
  for (int operand = 0; operand < wrapper.operands && at < words.size(); ++operand) ++at;
  while (wrapper.assignments && at < words.size() && isAssignment(words[at])) ++at;
  return at;
}

// A shell's argument expansion that stands for the launch's own arguments ("$@", "$1").
bool isArgumentExpansion(std::string_view word) {
  return word == "$@" || word == "$*" || (word.size() == 2 && word[0] == '$' && word[1] >= '0' && word[1] <= '9');
}

// The words of a script that is one plain command ("exec tool --flag \"$@\""), without the
// exec; none for anything a shell would do more with.
std::optional<std::vector<std::string>> plainCommand(const std::string& script) {
  if (script.find_first_of(";&|<>()`\n*?[]{}!#~\\") != std::string::npos) return std::nullopt;
  gchar** parsed = nullptr;
  if (!g_shell_parse_argv(script.c_str(), nullptr, &parsed, nullptr)) return std::nullopt;
  const GStrvPtr argv(parsed);
  std::vector<std::string> words;
  for (gchar** word = argv.get(); *word != nullptr; ++word) {
    const std::string_view text(*word);
    if (text.find('$') != std::string_view::npos && !isArgumentExpansion(text)) return std::nullopt;
    if (!isArgumentExpansion(text)) words.emplace_back(text);
  }
  auto start = words.begin();
  while (start != words.end() && isAssignment(*start)) ++start;
  if (start != words.end() && *start == "exec") ++start;
  if (start != words.end() && start->starts_with('-')) return std::nullopt;  // exec -a NAME
  return std::vector<std::string>(start, words.end());
}

}  // namespace

std::vector<std::string> lookThroughWrappers(std::span<const std::string> words) {
  // Bounded, though every round uses up words: the words of a shell's script can nest again.
  for (int round = 0; round < 16 && !words.empty(); ++round) {
    const std::string name = fileName(words.front());
    if (const Wrapper* wrapper = wrapperNamed(name)) {
      words = words.subspan(std::min(skipWrapper(*wrapper, words, 0), words.size()));
      continue;
    }
    const bool shell = std::find(kShells.begin(), kShells.end(), name) != kShells.end();
    if (shell && words.size() >= 3 && words[1] == "-c") {
      if (auto command = plainCommand(words[2])) return lookThroughWrappers(*command);
    }
    return {words.begin(), words.end()};
  }
  return {};
}

}  // namespace corvina
