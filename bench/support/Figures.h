#pragma once

#include <chrono>
#include <string_view>
#include <utility>
#include <vector>

// What every benchmark reports with: timing, CPU time, medians and the verdict on a goal.
namespace tessary::bench {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start);
double median(std::vector<double> values);
// The median of the round-by-round ratios: steadier than a ratio of medians when the machine's
// load drifts between rounds.
double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators);

// A distribution-free 95 % confidence interval of the median, from the order statistics; the
// smallest and largest value when there are too few values for one.
std::pair<double, double> medianInterval(std::vector<double> values);
// The per-round ratios' median interval.
std::pair<double, double> ratioInterval(const std::vector<double>& numerators, const std::vector<double>& denominators);

// CPU time used so far, in milliseconds: every thread of this process, and the children (with
// their own children) it has waited for.
double cpuMilliseconds();

// Prints "NAME: 1.234 UNIT (goal <= 1.50) MET", or NOT MET; without a comparison only the figure.
// Returns whether the goal is met (true without one).
bool printVerdict(std::string_view name, double value, std::string_view comparison = {}, double goal = 0,
                  std::string_view unit = {});

}  // namespace tessary::bench
