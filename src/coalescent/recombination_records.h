// Records of a recombining chromosome's walk: the events of a genealogy's history (so
// that the next genealogy can replay them), the recombination points placed on a
// genealogy, and the sites where recombinations happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class TNode;

// One event of a genealogy's history.  List positions refer to the deme's lineage list
// of the genealogy that recorded the event.
struct TTinyEvent {
  static constexpr int kCoalescence = 0;
  static constexpr int kMigration = 1;  // random, or a lineage moved by a historical event
  static constexpr int kHistorical = 2;

  int eventType = kCoalescence;
  double time = 0;           // time units
  int pick1 = -1;            // coalescence: first lineage; migration: the moved lineage
  int pick2 = -1;            // coalescence: second lineage; -1 otherwise
  int deme = -1;             // deme of a coalescence, source of a migration, -1 for type 2
  int sinkDeme = -1;         // destination of a migration, -1 otherwise
  int histEventIndex = -1;   // index of the historical event (type 2), -1 otherwise
  bool isAdmixture = false;  // migration made by an event that records admixture origins
  int nodeIndex = -1;        // coalescence: index of the node it created
};

// An entry of the collection's node records: the node that stands, in the genealogy
// being built, for a branch of the previous genealogy (indexed by that branch's node).
struct TNodeRecord {
  TNode* node = nullptr;
};

// A recombination point on the previous genealogy: on the branch above node record
// `bottomNode`, at `time`.
struct TRecLocation {
  double time = 0;        // time units
  double bottomTime = 0;  // time of the node below the point
  int bottomNode = -1;    // index into the collection's node records
};

// A recombination of a simulation: the chromosome and the site whose genealogy it made.
struct TRecPosInfo {
  int chromIndex = 0;
  int64_t position = 0;
};

// Lineage lists at a few positions of a chromosome's event log, so that a replay can
// start where its first recombination point leaves the history untouched instead of
// from the tips.  A mark holds, deme after deme, the node indices of the lists in the
// order the log's positions address them, as they stand before event `logPos`.  Marks
// are only taken while every event logged before them is a coalescence, so that the
// lists, the nodes made and the tree below them follow from the log alone.
struct TReplayCheckpoints {
  struct TMark {
    int logPos = 0;         // events of the log before the mark (all coalescences)
    int lineages = 0;       // lineages left at the mark
    std::size_t nodes = 0;  // offset of its lists in `nodes` ...
    std::size_t sizes = 0;  // ... and of their lengths, one per deme, in `sizes`
  };
  // Forgets every mark; the next ones are taken from the log's start.
  void restart(int numTips) {
    marks.clear();
    nodes.clear();
    sizes.clear();
    open = true;
    firstOther = kNone;
    nextLevel = numTips / 2;
  }
  // Keeps the marks at or before log position `logPos` (every event before it a
  // coalescence), ready to take the next ones as the log grows past it again.
  void truncate(int logPos, int numTips) {
    while (!marks.empty() && marks.back().logPos > logPos) {
      nodes.resize(marks.back().nodes);
      sizes.resize(marks.back().sizes);
      marks.pop_back();
    }
    open = true;
    firstOther = kNone;
    nextLevel = (marks.empty() ? numTips : marks.back().lineages) / 2;
  }

  static constexpr int kNone = std::numeric_limits<int>::max();
  std::vector<TMark> marks;  // by log position
  std::vector<int> nodes;    // node indices of every mark's lists
  std::vector<int> sizes;    // per mark, the list length of each deme
  bool open = false;         // every event logged so far is a coalescence
  int firstOther = kNone;    // log position of the first other event, kNone when none
  int nextLevel = 0;         // the next mark is taken when the lineages left fall to it
};
