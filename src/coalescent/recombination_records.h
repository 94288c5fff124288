// Records of a recombining chromosome's walk: the events of a genealogy's history (so
// that the next genealogy can replay them), the recombination points placed on a
// genealogy, and the sites where recombinations happened.
#pragma once

#include <cstdint>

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
