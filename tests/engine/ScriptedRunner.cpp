/*
 * Replays the queued replies, one per call to run, in the order answer and fail added them. Each
 * call is recorded before its reply is taken, so runs() also holds a call that found the script
 * empty or got an exception. The observer gets the caller's own span, not the recorded copy.
 */
#include "ScriptedRunner.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessary::test {

ScriptedRunner& ScriptedRunner::answer(std::int32_t status, std::string_view output) {
  // The text's bytes become the output unchanged, and the remaining member is value-initialized.
  script_.emplace_back(lockcore::CommandResult{status, std::vector<std::uint8_t>(output.begin(), output.end()), {}});
  return *this;
}

ScriptedRunner& ScriptedRunner::fail(std::exception_ptr error) {
  script_.emplace_back(std::move(error));
  return *this;
}

std::vector<std::vector<std::string>> ScriptedRunner::argumentLists() const {
  std::vector<std::vector<std::string>> lists;
  lists.reserve(runs_.size());
  for (const RecordedRun& run : runs_) lists.push_back(run.arguments);
  return lists;
}

lockcore::CommandResult ScriptedRunner::run(const std::string& executable, const std::vector<std::string>& arguments,
                                            std::optional<std::span<const std::uint8_t>> input,
                                            std::chrono::milliseconds timeLimit) {
  RecordedRun& recorded = runs_.emplace_back(RecordedRun{executable, arguments, std::nullopt, timeLimit});
  if (input) {
    recorded.input.emplace(input->begin(), input->end());
    if (observer_) observer_(*input);
  }
  if (script_.empty()) {
    // The first argument is usually enough to tell which call was not expected. The throw stops
    // the caller from going on with a result nobody scripted.
    ADD_FAILURE() << "unexpected run: " << (arguments.empty() ? std::string() : arguments.front());
    throw std::logic_error("run beyond the script");
  }
  auto reply = std::move(script_.front());
  script_.pop_front();
  // A scripted exception is rethrown as it is, so the caller catches its real type, such as
  // std::system_error with its code.
  if (auto* error = std::get_if<std::exception_ptr>(&reply)) std::rethrow_exception(*error);
  return std::get<lockcore::CommandResult>(std::move(reply));
}

}  // namespace tessary::test
