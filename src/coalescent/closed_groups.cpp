/*
 * Sorts the alive demes into closed groups under the migration graph now in force, and records for
 * each deme the group its lineages must end in. update compares the matrix index, the stopped flag
 * and the alive flags with those last analysed, and reruns analyse only when one differs. analyse
 * takes the full-matrix shortcut or runs an iterative Tarjan walk, with callDeme and callEdge in
 * place of recursion. Each finished component goes to closeComponent, which reads the end groups
 * already set behind its outgoing edges.
 */
#include "coalescent/closed_groups.h"

#include <algorithm>

#include "coalescent/deme_collection.h"

namespace {

// These markers share endGroup with group ids (0 and up), kSeveral (-1) and kDead (-2), so none
// may coincide.
constexpr int kOnWalkStack = -3;  // visited, its component not closed yet
constexpr int kClosing = -4;      // member of the component being closed
constexpr int kNoGroupYet = -5;

// A lineage can take this entry of an emigration list now.
bool isEdge(const TDemeCollection& c, const TMigr2Sink& e) {
  return e.rate > 0 && e.sink >= 0 && e.sink < c.numDemes &&
         c.demeAlive[static_cast<std::size_t>(e.sink)];
}

}  // namespace

bool TClosedGroups::edgesOn(const TDemeCollection& c) const {
  return !c.migrationStopped;
}

bool TClosedGroups::describes(const TDemeCollection& c) const {
  if (!analysed || matrixIndex != c.curMigrMatrixIndex || migrationOff != c.migrationStopped ||
      static_cast<int>(alive.size()) != c.numDemes)
    return false;
  return alive == c.demeAlive;
}

void TClosedGroups::update(const TDemeCollection& c) {
  if (describes(c)) return;
  analyse(c);
  analysed = true;
  matrixIndex = c.curMigrMatrixIndex;
  migrationOff = c.migrationStopped;
  alive = c.demeAlive;
}

void TClosedGroups::analyse(const TDemeCollection& c) {
  const std::size_t n = static_cast<std::size_t>(c.numDemes);
  // Demes never visited, the dead ones, keep kDead.
  endGroup.assign(n, kDead);
  visitOrder.assign(n, -1);
  lowLink.assign(n, 0);
  for (std::vector<int>* list : {&walkStack, &callDeme, &callEdge}) {
    list->clear();
    list->reserve(n);
  }
  numClosedGroups = 0;
  // Under a full matrix every alive deme reaches every other at once: one closed group,
  // found without walking its numDemes^2 edges.
  if (edgesOn(c) && c.emigrationOrders && c.emigrationOrders->isFull(c.curMigrMatrixIndex)) {
    for (const TDeme& d : c.demes) {
      if (!d.isAlive) continue;
      endGroup[static_cast<std::size_t>(d.demeId)] = 0;
      numClosedGroups = 1;
    }
    return;
  }
  int visits = 0;
  auto visit = [&](int d) {
    const std::size_t k = static_cast<std::size_t>(d);
    visitOrder[k] = lowLink[k] = visits++;
    endGroup[k] = kOnWalkStack;
    walkStack.push_back(d);
    callDeme.push_back(d);
    callEdge.push_back(0);
  };
  const bool edges = edgesOn(c);
  for (const TDeme& root : c.demes) {
    if (!root.isAlive || visitOrder[static_cast<std::size_t>(root.demeId)] >= 0) continue;
    visit(root.demeId);
    while (!callDeme.empty()) {
      const int v = callDeme.back();
      const std::size_t vk = static_cast<std::size_t>(v);
      const TEmigrationList& list = c.demes[vk].sinkDemes;
      const int next = callEdge.back();
      // With migration stopped no list entry is read, so each alive deme closes alone as its own
      // group.
      if (edges && next < list.size()) {
        ++callEdge.back();
        const TMigr2Sink e = list[next];
        if (!isEdge(c, e)) continue;
        const int w = e.sink;
        const std::size_t wk = static_cast<std::size_t>(w);
        if (visitOrder[wk] < 0)
          visit(w);
        else if (endGroup[wk] == kOnWalkStack)
          lowLink[vk] = std::min(lowLink[vk], visitOrder[wk]);
        continue;
      }
      callDeme.pop_back();
      callEdge.pop_back();
      if (!callDeme.empty()) {
        const std::size_t u = static_cast<std::size_t>(callDeme.back());
        // Once a deme's list is exhausted its low link passes up to its parent, as a recursive
        // return would.
        lowLink[u] = std::min(lowLink[u], lowLink[vk]);
      }
      // Only a deme whose low link equals its own visit order roots a component; its members sit
      // above it on walkStack.
      if (lowLink[vk] != visitOrder[vk]) continue;
      int first = static_cast<int>(walkStack.size()) - 1;
      while (walkStack[static_cast<std::size_t>(first)] != v) --first;
      closeComponent(c, first);
    }
  }
}

void TClosedGroups::closeComponent(const TDemeCollection& c, int first) {
  // Every component that an edge leaving this one reaches was closed before it.
  const std::size_t from = static_cast<std::size_t>(first);
  // Marked first so that edges inside the component are skipped below.
  for (std::size_t p = from; p < walkStack.size(); ++p)
    endGroup[static_cast<std::size_t>(walkStack[p])] = kClosing;
  int group = kNoGroupYet;
  for (std::size_t p = from; p < walkStack.size() && group != kSeveral && edgesOn(c); ++p) {
    for (const TMigr2Sink e : c.demes[static_cast<std::size_t>(walkStack[p])].sinkDemes) {
      if (!isEdge(c, e)) continue;
      const int g = endGroup[static_cast<std::size_t>(e.sink)];
      if (g == kClosing || g == group) continue;
      // Example: edges reaching groups 2 and 2 keep 2; a further edge to group 0, or to a kSeveral
      // deme, gives kSeveral and stops the scan.
      group = group == kNoGroupYet ? g : kSeveral;
    }
  }
  // No edge leaves the component, so it is itself a new closed group, numbered in closing order.
  if (group == kNoGroupYet) group = numClosedGroups++;
  for (std::size_t p = from; p < walkStack.size(); ++p)
    endGroup[static_cast<std::size_t>(walkStack[p])] = group;
  walkStack.resize(from);
}
