#pragma once

#include <cstdio>
#include <map>
#include <string>

// The best time of each measurement over a benchmark program's runs, for the ratio lines it
// prints at the end: each goal is a ratio of two measurements taken in the same run.
namespace BestSeconds {

inline std::map<std::string, double>& table()
{
    static std::map<std::string, double> best;
    return best;
}

inline void record(const std::string& name, double seconds)
{
    auto found = table().find(name);
    if (found == table().end() || seconds < found->second)
        table()[name] = seconds;
}

// "what: X ms against Y ms <floorName>, ratio R (goal: at most G)", when both were measured.
inline void printRatio(const char* what, const std::string& ours, const std::string& floor,
                       const char* floorName, double goal)
{
    const auto& best = table();
    if (!best.count(ours) || !best.count(floor))
        return;
    std::printf("%s: %.1f ms against %.1f ms %s, ratio %.2f (goal: at most %g)\n", what, best.at(ours) * 1000,
                best.at(floor) * 1000, floorName, best.at(ours) / best.at(floor), goal);
}

// The same line for a measurement that has no goal: "..., ratio R (no goal)".
inline void printRatioWithoutGoal(const char* what, const std::string& ours, const std::string& floor,
                                  const char* floorName)
{
    const auto& best = table();
    if (!best.count(ours) || !best.count(floor))
        return;
    std::printf("%s: %.1f ms against %.1f ms %s, ratio %.2f (no goal)\n", what, best.at(ours) * 1000,
                best.at(floor) * 1000, floorName, best.at(ours) / best.at(floor));
}

} // namespace BestSeconds
