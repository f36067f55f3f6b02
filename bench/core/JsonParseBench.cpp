// Parsing a hand-grown settings file: about 1 MiB holding one object of about 95,000 keys, and
// the same size as an array, by parseJson (ordered members, depth bound, duplicate check)
// beside nlohmann's plain parser into its unordered value. Parsing must stay linear in the size:
// the two columns should stay within a small factor of each other.
//   core_json_parse [ROUNDS]

#include "LockCore/Json.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string manyKeys(int keys) {
  std::string text = "{";
  for (int key = 0; key < keys; ++key) text += "\"k" + std::to_string(key) + "\":1,";
  text.back() = '}';
  return text;
}

std::string manyElements(int elements) {
  std::string text = "[";
  for (int element = 0; element < elements; ++element) text += "\"e" + std::to_string(element) + "\",";
  text.back() = ']';
  return text;
}

double medianMilliseconds(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<std::pair<const char*, std::string>> inputs{
      {"object, 95000 keys", manyKeys(95000)},
      {"array, 95000 strings", manyElements(95000)},
  };
  std::printf("%-22s %10s %14s %16s\n", "input", "bytes", "parseJson (ms)", "nlohmann (ms)");
  for (const auto& [name, text] : inputs) {
    std::size_t sizes = 0;  // used, so the parses are not optimised away
    const double ours = medianMilliseconds(rounds, [&] { sizes += lockcore::parseJson(text).size(); });
    const double plain = medianMilliseconds(rounds, [&] { sizes += nlohmann::json::parse(text).size(); });
    if (sizes == 0) return 1;
    std::printf("%-22s %10zu %14.1f %16.1f\n", name, text.size(), ours, plain);
  }
  return 0;
}
