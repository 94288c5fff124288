// TDemesModel: a demographic model as a demes YAML file states it, every default
// filled in and every symmetric migration expanded into its ordered pairs; what the
// reader, the writer and both conversions share.
#pragma once

#include <cctype>
#include <limits>
#include <string>
#include <vector>

inline constexpr double kDemesInfinity = std::numeric_limits<double>::infinity();

// Deme names are identifiers: letters, digits and _, not starting with a digit.
inline bool isDemesIdentifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// One epoch of a deme: the interval (endTime, start] where start is the previous
// epoch's endTime (the deme's startTime for the first).  Sizes are individuals; the
// size is constant when the two are equal and exponential between them otherwise.
struct TDemesEpoch {
  double endTime = 0;
  double startSize = 0;  // at the older end of the epoch
  double endSize = 0;    // at the more recent end
};

struct TDemesDeme {
  std::string name;
  std::string description;
  std::vector<std::string> ancestors;
  std::vector<double> proportions;  // one per ancestor, summing to 1
  double startTime = kDemesInfinity;
  std::vector<TDemesEpoch> epochs;  // from the past towards the present
  double endTime() const { return epochs.empty() ? 0 : epochs.back().endTime; }
  // The deme exists at time t when its epochs cover it: endTime() < t <= startTime.
  bool existsAt(double t) const { return t > endTime() && t <= startTime; }
};

// Looking back in time, a lineage in `dest` moves to `source` at `rate` per generation
// between endTime and startTime.
struct TDemesMigration {
  std::string source;
  std::string dest;
  double rate = 0;
  double startTime = kDemesInfinity;
  double endTime = 0;
};

// At `time`, looking back, each lineage of `dest` moves to sources[k] with probability
// proportions[k].
struct TDemesPulse {
  std::vector<std::string> sources;
  std::string dest;
  double time = 0;
  std::vector<double> proportions;
};

struct TDemesModel {
  std::string description;
  std::string timeUnits = "generations";
  double generationTime = 1;  // time units per generation
  std::vector<TDemesDeme> demes;
  std::vector<TDemesMigration> migrations;
  // Ordered by time, oldest first; pulses of one time in the order they happen forward
  // in time.
  std::vector<TDemesPulse> pulses;

  // Index of the deme called `name` in demes, -1 when there is none.
  int demeIndex(const std::string& name) const {
    for (std::size_t i = 0; i < demes.size(); ++i)
      if (demes[i].name == name) return static_cast<int>(i);
    return -1;
  }
};
