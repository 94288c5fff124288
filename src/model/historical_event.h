// THistoricalEvent: one change of the demographic model at a fixed time in the past
// (lineage moves, resizes, growth and matrix changes, bottlenecks, sample activation).
//
// The fields are what an event line holds; the methods below say what the event does,
// and every file that acts on events asks them rather than the flags.  A new kind of
// event (or a new keyword) touches, besides its field and the methods here:
//   - the reader: THistoricalEvent::readFromCleanLine and operator<< (this file's .cpp),
//     TSimSettings::readEvents, checkEvent and checkDemeGrowth (model/par_file_events.cpp);
//   - the echo of the model (operator<<, called by model/par_file_echo.cpp);
//   - the set-up: checkEvent and checkEventsMeetLivingDemes
//     (coalescent/build_deme_collection.cpp), rescaleEventsCT (coalescent/deme_collection.cpp);
//   - the convergence analysis: canJoinDemes, read by findLastJoiningEvent
//     (coalescent/lineage_meeting.cpp): an event that can bring lineages of separate
//     demes together and is not counted there lets the engine stop genealogies that
//     could still end;
//   - the engine: TDemeCollection::implementEventCT (coalescent/historical_events.cpp);
//   - the replay of recombining chromosomes: the replaying branch of implementEventCT,
//     applyMigrantsRec and replayHistEventCT (coalescent/recombination_replay.cpp), and
//     the list checks of coalescent/invariants.cpp;
//   - the search for the deme an estimation connects (estimation/connection_search.cpp).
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

  // --- what the event does ------------------------------------------------------------
  // A sample activation does nothing but bring the dated sample of its deme (source ==
  // sink) into the genealogy: every method below is false for it except canJoinDemes.

  // Moves lineages of the source to another deme, each with probability `migrants`.
  bool movesLineages() const { return !activatesSample && source != sink && migrants > 0; }
  // Moves every lineage of the source to the sink, leaving the source empty.
  bool movesAllLineages() const { return movesLineages() && migrants >= 1; }
  // Gives the sink the size newSinkSizeCT (relative or absolute newSize); 0 kills it.
  bool resizesSink() const { return !activatesSample && !instantBottleneck; }
  // An absolute resize to a positive size: a sink of size 0 comes back to life, before
  // the migrants of the same event arrive.
  bool canReviveSink() const { return resizesSink() && absoluteResize && newSize > 0; }
  // Coalescences among the source's lineages during one generation at the event's
  // time, newSize being the intensity (source == sink); the size is kept.
  bool isInstantBottleneck() const { return !activatesSample && instantBottleneck; }
  // Gives the sink the growth rate newGrowthRate.
  bool changesGrowth() const { return !activatesSample && !keepGrowthRate; }
  // Puts matrix newMigrMatrix in force, which may be the matrix in force already.
  bool setsMatrix() const { return !activatesSample && !keepMigrMatrix; }
  // Puts another matrix than `inForce` in force.
  bool changesMatrix(int inForce) const { return setsMatrix() && newMigrMatrix != inForce; }
  // Stops all migration until a later event puts another matrix in force.
  bool stopsMigration() const { return !activatesSample && noMigration; }
  // Can bring lineages of separate demes together, matrix `inForce` being in force
  // before it: lineages enter (a dated sample) or move, a dead deme may come back to
  // the migration graph, or the graph changes.
  bool canJoinDemes(int inForce) const {
    return activatesSample || movesLineages() || canReviveSink() || changesMatrix(inForce);
  }
  // The sink's scaled size after the resize, from its scaled size `sizeCT` before it.
  double newSinkSizeCT(double sizeCT) const;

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
