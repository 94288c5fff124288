// TDemeCollection: the whole demographic model of one simulation (demes, events,
// genealogy).  For now only the run-wide statics the model reader sets.
#pragma once

class TDemeCollection {
 public:
  // Internal time unit in generations: times are stored divided by it, sizes
  // divided by it and migration rates multiplied by it.
  static constexpr double CTTimeUnit = 1000000.0;
  static inline bool isInbreeding = false;          // some sample has F > 0
  static inline bool printChromAdmOrigins = false;  // some event carries recordadmorigin
};
