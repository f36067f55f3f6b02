/*
 * Computes benchmark figures: elapsed and CPU milliseconds, medians with order-statistic 95 %
 * intervals, and the median or interval of per-round ratios. printVerdict prints a figure,
 * compares it with an optional goal and returns whether the goal is met.
 */
#include "Figures.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessary::bench {

namespace {

// Pairs rounds by index and stops at the shorter vector, so any unmatched rounds are dropped.
std::vector<double> ratios(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  std::vector<double> result;
  for (std::size_t round = 0; round < numerators.size() && round < denominators.size(); ++round) {
    result.push_back(numerators[round] / denominators[round]);
  }
  return result;
}

}  // namespace

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // An even count averages the two middle values: {1, 3, 5, 9} gives (3 + 5) / 2 = 4.
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators) {
  return median(ratios(numerators, denominators));
}

std::pair<double, double> medianInterval(std::vector<double> values) {
  if (values.empty()) return {0, 0};
  std::sort(values.begin(), values.end());
  // The count below the median is binomial(n, 1/2): k values either side leave out 2.5 % each.
  const double count = static_cast<double>(values.size());
  // With n = 9: floor((9 − 1.96·3) / 2) = floor(1.56) = 1, so the interval runs from the second
  // smallest to the second largest value. With n ≤ 4 the result is 0, giving the full range.
  const double below = std::floor((count - 1.96 * std::sqrt(count)) / 2);
  const std::size_t k = below < 0 ? 0 : static_cast<std::size_t>(below);
  return {values[k], values[values.size() - 1 - k]};
}

std::pair<double, double> ratioInterval(const std::vector<double>& numerators,
                                        const std::vector<double>& denominators) {
  return medianInterval(ratios(numerators, denominators));
}

double cpuMilliseconds() {
  const auto milliseconds = [](const rusage& usage) {
    // Seconds and microseconds are summed separately. A microsecond sum above one million still
    // converts correctly through the division.
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
           (static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
  };
  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return milliseconds(self) + milliseconds(children);
}

bool printVerdict(std::string_view name, double value, std::string_view comparison, double goal,
                  std::string_view unit) {
  // The %.*s format needs an int length, because string_view data need not end in a null.
  const auto text = [](std::string_view view) { return static_cast<int>(view.size()); };
  const char* space = unit.empty() ? "" : " ";
  if (comparison.empty()) {
    std::printf("%.*s: %.3f%s%.*s\n", text(name), name.data(), value, space, text(unit), unit.data());
    return true;
  }
  // Any comparison other than "<=" is checked as ">=".
  const bool met = comparison == "<=" ? value <= goal : value >= goal;
  std::printf("%.*s: %.3f%s%.*s (goal %.*s %.2f%s%.*s) %s\n", text(name), name.data(), value, space, text(unit),
              unit.data(), text(comparison), comparison.data(), goal, space, text(unit), unit.data(),
              met ? "MET" : "NOT MET");
  return met;
}

}  // namespace tessary::bench
