// THistoricalEvent: one change of the demographic model at a fixed time in the past
// (lineage moves, resizes, growth and matrix changes, bottlenecks, sample activation).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "foundation/my_string.h"

class THistoricalEvent {
 public:
  // Events are held ordered by their exact time: timeCT is set for every event
  // when it is made (time / CTTimeUnit, or the exact sample age / CTTimeUnit for a
  // sample activation), so an activation at 500.5 generations follows an event at 500.
  bool operator<(const THistoricalEvent& o) const { return timeCT < o.timeCT; }

  int64_t time = 0;   // generations before sampling
  double timeCT = 0;  // the same in internal time units
  int source = 0;
  int sink = 0;
  double migrants = 0;  // proportion of the source's lineages moved to the sink
  double newSize =
      0;  // relative size; absolute when absoluteResize; intensity when instantBottleneck
  double newGrowthRate = 0;
  bool keepGrowthRate = false;
  int newMigrMatrix = 0;  // -1 when keepMigrMatrix
  bool keepMigrMatrix = false;
  bool noMigration = false;
  bool activatesSample = false;
  bool instantBottleneck = false;
  bool absoluteResize = false;
  bool recordAdmixOrigin = false;

  // Fills the event from a cleaned event line (seven values, then keywords). A value
  // that is missing, is not a number (nor a keyword of its field: keep, nomig), or that
  // its field cannot hold or does not mean (not finite, beyond the field's range,
  // migrants outside 0 to 1, a new size below 0 or above 2147483647) leaves the field at
  // 0 and makes the call return false with the first reason in `problem`.  The words
  // after the seven values that hold no keyword go to `unknownWords` when given.
  bool readFromCleanLine(const std::string& line, my_string& problem,
                         std::vector<std::string>* unknownWords = nullptr);

  // The event that lets the sample of `deme`, taken `age` generations ago, enter the
  // genealogy at exactly that age.
  static THistoricalEvent sampleActivation(int deme, double age);
};

// Reads one event line (seven values, then optional keywords).
std::istream& operator>>(std::istream& in, THistoricalEvent& e);
// Prints the event in the echo's format, numbers in the stream's current format.
std::ostream& operator<<(std::ostream& out, const THistoricalEvent& e);
