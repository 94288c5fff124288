// TClosedGroups: where the lineages of each deme can end up under the migration now in
// force.  A closed group is a set of alive demes that migration never leaves and in
// which every deme can reach every other: lineages bound for two different closed
// groups can never meet, lineages bound for the same one always can.
#pragma once

#include <vector>

class TDemeCollection;

class TClosedGroups {
 public:
  static constexpr int kSeveral = -1;  // the deme's lineages may end in more than one group
  static constexpr int kDead = -2;     // a dead deme, in no group

  // Brings endGroup up to the collection's migration graph (edges: the alive sinks of
  // the demes' emigration lists, none once a nomig stopped migration).  The graph
  // depends only on the matrix in force, on migration being stopped and on the alive
  // demes: when these are the ones last analysed nothing is done.  A walk over every
  // deme and list entry otherwise; no allocation once the lists hold numDemes entries.
  void update(const TDemeCollection& c);
  // The emigration lists were built anew (another model or other dead demes at time 0):
  // the next update walks the graph again.
  void invalidate() { analysed = false; }

  // Per deme: the id (0, 1, ...) of the only closed group that lineages leaving it can
  // end in, kSeveral when they may end in any of several, kDead for a dead deme.
  std::vector<int> endGroup;

 private:
  bool describes(const TDemeCollection& c) const;
  void analyse(const TDemeCollection& c);
  // The end group of the strongly connected component found on the walk's stack from
  // position `first` up: the one its edges leaving it lead to, or a new closed group.
  void closeComponent(const TDemeCollection& c, int first);
  bool edgesOn(const TDemeCollection& c) const;

  // --- the graph last analysed ------------------------------------------------------
  bool analysed = false;
  int matrixIndex = -1;
  bool migrationOff = false;
  std::vector<char> alive;

  // --- scratch of the walk (Tarjan's strongly connected components, iterative) ------
  std::vector<int> visitOrder;  // order of first visit, -1 before
  std::vector<int> lowLink;     // smallest visit order reachable through the walk
  std::vector<int> walkStack;   // demes of components not yet closed
  std::vector<int> callDeme;    // the depth-first path: deme ...
  std::vector<int> callEdge;    // ... and the next entry of its emigration list
  int numClosedGroups = 0;
};
