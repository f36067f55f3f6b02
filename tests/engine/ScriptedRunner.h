#pragma once

#include "LockCore/CommandRunning.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tessary::test {

// One run as the runner saw it; input is a copy of the bytes, taken during the run.
struct RecordedRun {
  std::string executable;
  std::vector<std::string> arguments;
  std::optional<std::vector<std::uint8_t>> input;
  std::chrono::milliseconds timeLimit{};
};

// Answers each run with the next scripted reply, a result or an exception to throw, and records
// every run. A run beyond the script fails the test.
class ScriptedRunner final : public lockcore::CommandRunning {
public:
  // Sees the caller's input buffer itself while the run is in progress.
  using InputObserver = std::function<void(std::span<const std::uint8_t>)>;

  ScriptedRunner& answer(std::int32_t status, std::string_view output = {});
  ScriptedRunner& fail(std::exception_ptr error);
  void observeInput(InputObserver observer) { observer_ = std::move(observer); }

  const std::vector<RecordedRun>& runs() const noexcept { return runs_; }
  std::vector<std::vector<std::string>> argumentLists() const;
  bool scriptUsedUp() const noexcept { return script_.empty(); }

  lockcore::CommandResult run(const std::string& executable, const std::vector<std::string>& arguments,
                              std::optional<std::span<const std::uint8_t>> input,
                              std::chrono::milliseconds timeLimit) override;

private:
  std::deque<std::variant<lockcore::CommandResult, std::exception_ptr>> script_;
  std::vector<RecordedRun> runs_;
  InputObserver observer_;
};

}  // namespace tessary::test
