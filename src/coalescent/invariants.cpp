// Consistency checks of a deme collection between two steps of the coalescent loop
// or of the replay of a recombining chromosome: lists and positions, lineage counts,
// alive flags, migration rates and the tree, and during a replay its own lists, the
// recombinant pools, the placeholders and the node records.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "coalescent/deme_collection.h"

namespace {

class TChecker {
 public:
  explicit TChecker(std::string* why) : why_(why) {}
  // Records the first failure only; returns cond so checks can chain.
  bool require(bool cond, const std::string& what) {
    if (!cond && ok_) {
      ok_ = false;
      if (why_) *why_ = what;
    }
    return cond;
  }
  bool ok() const { return ok_; }

 private:
  std::string* why_;
  bool ok_ = true;
};

std::string demeText(const char* what, int d) {
  std::ostringstream s;
  s << what << " (deme " << d << ")";
  return s.str();
}

bool closeTo(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

void checkActiveList(const TDemeCollection& c, TChecker& k) {
  k.require(c.numActiveDemes >= 0 && c.numActiveDemes <= c.numDemes, "active-deme count");
  for (int s = 0; s < c.numActiveDemes && k.ok(); ++s) {
    int id = c.activeDemes[static_cast<std::size_t>(s)];
    if (!k.require(id >= 0 && id < c.numDemes, "active list holds a bad id")) return;
    k.require(c.demes[static_cast<std::size_t>(id)].activeListPos == s,
              demeText("activeListPos disagrees with the active list", id));
  }
  for (const TDeme& d : c.demes) {
    bool listed = d.activeListPos >= 0;
    k.require(listed == (d.numLineages > 0),
              demeText("deme is in the active list exactly while it holds lineages", d.demeId));
    k.require(d.activeListPos < c.numActiveDemes,
              demeText("activeListPos past the list", d.demeId));
  }
}

void checkGrowingList(const TDemeCollection& c, TChecker& k) {
  int growing = 0;
  for (const TDeme& d : c.demes) {
    int pos = c.growingDemePos[static_cast<std::size_t>(d.demeId)];
    if (d.noGrowth) {
      k.require(pos == -1, demeText("non-growing deme has a growing-list position", d.demeId));
    } else {
      ++growing;
      k.require(pos >= 0 && pos < c.numGrowingDemes &&
                    c.growingDemes[static_cast<std::size_t>(pos)] == d.demeId,
                demeText("growing-list position disagrees", d.demeId));
    }
  }
  k.require(growing == c.numGrowingDemes, "growing-deme count");
}

// A node of the genealogy being built: a tip or one of the common ancestors made so far.
bool isTreeNode(const TTree& t, const TNode* n) {
  const int used = std::min(t.numTips + t.numCoalescences, static_cast<int>(t.nodes.size()));
  return n->nodeIndex >= 0 && n->nodeIndex < used &&
         &t.nodes[static_cast<std::size_t>(n->nodeIndex)] == n;
}

// One of the placeholders in use (the discarded upper part of a cut lineage).
bool isPlaceholderInUse(const TTree& t, const TNode* n) {
  const std::less<const TNode*> before;
  const TNode* first = t.placeholderPool.data();
  return t.numPlaceholders <= static_cast<int>(t.placeholderPool.size()) && !before(n, first) &&
         before(n, first + t.numPlaceholders);
}

bool holdsInVNLR(const TDeme& d, const TNode* n) {
  return n->posInVNLR >= 0 && n->posInVNLR <= d.VNLR.top && d.VNLR[n->posInVNLR] == n;
}

void checkSlotsAboveTop(const TNodeArray& list, const TDeme& d, TChecker& k) {
  for (int p = list.size(); p < list.capacity(); ++p)
    k.require(list[p] == nullptr, demeText("slot above top not null", d.demeId));
}

// The deme's entries of the lineage list, whatever the genealogy: present, at their own
// position, in this deme and without ancestor.
bool entryIsLineage(const TDeme& d, const TNode* n, int p, int TNode::*position, TChecker& k) {
  if (!k.require(n != nullptr, demeText("null lineage", d.demeId))) return false;
  k.require(n->*position == p,
            demeText(position == &TNode::posInVNL ? "posInVNL disagrees with VNL"
                                                  : "posInVNLR disagrees with VNLR",
                     d.demeId));
  k.require(n->deme == d.demeId, demeText("lineage's deme disagrees", d.demeId));
  k.require(n->ancestor == nullptr, demeText("lineage already has an ancestor", d.demeId));
  return true;
}

void checkDemeState(const TDemeCollection& c, const TDeme& d, TChecker& k) {
  k.require(d.isAlive == (d.sizeCT > 0),
            demeText("alive exactly while the size is positive", d.demeId));
  k.require(static_cast<std::size_t>(d.demeId) < c.demeAlive.size() &&
                c.demeAlive[static_cast<std::size_t>(d.demeId)] == static_cast<char>(d.isAlive),
            demeText("packed alive flag disagrees", d.demeId));
  k.require(d.isAlive || d.numLineages == 0, demeText("dead deme holds lineages", d.demeId));
}

// Without recombination VNL holds the deme's lineages, all nodes of the genealogy.
void checkDemes(const TDemeCollection& c, TChecker& k, int& listed) {
  listed = 0;
  for (const TDeme& d : c.demes) {
    k.require(d.numLineages == d.VNL.size(), demeText("numLineages differs from VNL", d.demeId));
    checkDemeState(c, d, k);
    listed += d.VNL.size();
    for (int p = 0; p < d.VNL.size(); ++p) {
      const TNode* n = d.VNL[p];
      if (!entryIsLineage(d, n, p, &TNode::posInVNL, k)) continue;
      k.require(isTreeNode(c.tree, n), demeText("lineage is no node of the genealogy", d.demeId));
    }
    checkSlotsAboveTop(d.VNL, d, k);
  }
}

// The lists of a replay (deme.h): VNLR holds the lineages of the genealogy being
// built, each either in VNL (it follows a recorded branch) or recombinant, in the
// deme's pool and in no VNL slot; VNL holds those and the placeholders of discarded
// branches, each standing for a branch of the previous genealogy whose record points
// back at it.
void checkReplayDeme(const TDemeCollection& c, const TDeme& d, TChecker& k, int& recombinants) {
  k.require(d.numLineages == d.VNLR.size(), demeText("numLineages differs from VNLR", d.demeId));
  checkDemeState(c, d, k);
  int recombinantsListed = 0;
  for (int p = 0; p < d.VNLR.size(); ++p) {
    const TNode* n = d.VNLR[p];
    if (!entryIsLineage(d, n, p, &TNode::posInVNLR, k)) continue;
    k.require(!n->isDiscarded && isTreeNode(c.tree, n),
              demeText("lineage of VNLR is no node of the genealogy", d.demeId));
    if (n->isRecombinant) {
      ++recombinantsListed;
      k.require(n->posInVNL == -1 && n->vecNodeSlot == -1,
                demeText("recombinant lineage still follows a recorded branch", d.demeId));
    } else {
      k.require(d.holdsLineage(n),
                demeText("lineage of VNLR in neither VNL nor the recombinant pool", d.demeId));
    }
  }
  for (int p = 0; p < d.VNL.size(); ++p) {
    const TNode* n = d.VNL[p];
    if (!entryIsLineage(d, n, p, &TNode::posInVNL, k)) continue;
    k.require(!n->isRecombinant, demeText("recombinant lineage in VNL", d.demeId));
    if (n->isDiscarded)
      k.require(isPlaceholderInUse(c.tree, n),
                demeText("discarded branch is no placeholder in use", d.demeId));
    else
      k.require(holdsInVNLR(d, n), demeText("live entry of VNL missing from VNLR", d.demeId));
    const int slot = n->vecNodeSlot;
    k.require(slot >= 0 && slot < static_cast<int>(c.nodeRecords.size()) &&
                  c.nodeRecords[static_cast<std::size_t>(slot)].node == n,
              demeText("entry of VNL whose node record does not point back at it", d.demeId));
  }
  std::vector<char> pooled(static_cast<std::size_t>(d.VNLR.size()), 0);
  for (int p = 0; p < d.recombinantPool.size(); ++p) {
    const TNode* n = d.recombinantPool[p];
    if (!k.require(n != nullptr && n->isRecombinant && holdsInVNLR(d, n),
                   demeText("pool entry is no recombinant lineage of VNLR", d.demeId)))
      continue;
    char& seen = pooled[static_cast<std::size_t>(n->posInVNLR)];
    k.require(!seen, demeText("lineage twice in the recombinant pool", d.demeId));
    seen = 1;
  }
  k.require(d.recombinantPool.size() == recombinantsListed,
            demeText("recombinant lineages of VNLR and of the pool differ", d.demeId));
  recombinants += d.recombinantPool.size();
  for (const TNodeArray* list : {&d.VNL, &d.VNLR, &d.recombinantPool})
    checkSlotsAboveTop(*list, d, k);
}

void checkReplay(const TDemeCollection& c, TChecker& k, int& listed) {
  listed = 0;
  int recombinants = 0;
  for (const TDeme& d : c.demes) {
    checkReplayDeme(c, d, k, recombinants);
    listed += d.VNLR.size();
  }
  k.require(recombinants == c.numRecombinantLineages,
            "numRecombinantLineages differs from the recombinant pools");
}

void checkPlaceholders(const TTree& t, TChecker& k) {
  k.require(t.numPlaceholders >= 0 && t.numPlaceholders <= TTree::kMaxPlaceholders &&
                t.numPlaceholders <= static_cast<int>(t.placeholderPool.size()),
            "placeholders in use beyond the pool");
}

void checkMigration(const TDemeCollection& c, TChecker& k) {
  double tot = 0;
  for (const TDeme& d : c.demes) {
    double prev = -1;
    for (const TMigr2Sink e : d.sinkDemes) {
      bool valid = e.sink >= 0 && e.sink < c.numDemes && e.sink != d.demeId;
      if (!k.require(valid, demeText("emigration list names a bad sink", d.demeId))) break;
      k.require(e.rate > 0 && e.rate >= prev, demeText("emigration list out of order", d.demeId));
      prev = e.rate;
    }
    double expected = d.isAlive ? d.aliveSinkRate(c) : 0.0;
    k.require(closeTo(d.migrProbaCT, expected),
              demeText("migrProbaCT disagrees with the list", d.demeId));
    tot += d.numLineages * d.migrProbaCT;
  }
  // A replay draws the migrations of its recombinant lineages from their own rates and
  // leaves the total aside.
  if (c.isMigration && !c.replaying)
    k.require(closeTo(c.totMigrProbaCT, tot), "totMigrProbaCT disagrees");
  k.require(!(c.migrationStopped && c.isMigration), "migration on after a nomig event");
}

// A lineage of the genealogy being built: in its deme's VNL, or in its VNLR during a
// replay.
bool isListed(const TDemeCollection& c, const TNode& n) {
  if (!c.replaying) return n.posInVNL >= 0;
  return n.deme >= 0 && n.deme < c.numDemes &&
         holdsInVNLR(c.demes[static_cast<std::size_t>(n.deme)], &n);
}

void checkTree(const TDemeCollection& c, TChecker& k, int listed) {
  const TTree& t = c.tree;
  int used = t.numTips + t.numCoalescences;
  k.require(t.numCoalescences >= 0 && t.numCoalescences <= t.numTips - 1, "coalescence count");
  int waiting = 0;  // dated tips not yet in the genealogy
  for (int i = 0; i < used && i < static_cast<int>(t.nodes.size()); ++i) {
    const TNode& n = t.nodes[static_cast<std::size_t>(i)];
    k.require(n.nodeIndex == i, "nodeIndex");
    if (i >= t.numTips) {
      bool linked = n.desc1 && n.desc2 && n.desc1 != n.desc2 && n.desc1->ancestor == &n &&
                    n.desc2->ancestor == &n;
      k.require(linked, "internal node's descendants do not point back to it");
      if (linked) k.require(n.desc1->time <= n.time && n.desc2->time <= n.time, "negative branch");
    }
    if (n.ancestor) {
      int a = n.ancestor->nodeIndex;
      k.require(a >= t.numTips && a < used && &t.nodes[static_cast<std::size_t>(a)] == n.ancestor,
                "ancestor is not a used internal node");
    } else if (&n != t.root && !isListed(c, n)) {
      ++waiting;
    }
  }
  k.require(c.numRemainingLineages + t.numCoalescences == t.numTips,
            "numRemainingLineages and the coalescences made do not add up to the tips");
  k.require(listed + waiting == c.numRemainingLineages,
            "lineages in demes plus dated tips waiting differ from numRemainingLineages");
  k.require(waiting == c.numDormantTips, "numDormantTips differs from the dated tips waiting");
  if (t.root) k.require(t.root->ancestor == nullptr && c.numRemainingLineages == 1, "root");
}

}  // namespace

bool TDemeCollection::checkInvariants(std::string* why) const {
  TChecker k(why);
  if (!k.require(static_cast<int>(demes.size()) == numDemes, "deme count")) return false;
  if (!k.require(static_cast<int>(activeDemes.size()) >= numDemes &&
                     static_cast<int>(growingDemes.size()) >= numDemes &&
                     static_cast<int>(growingDemePos.size()) >= numDemes,
                 "list storage"))
    return false;
  checkActiveList(*this, k);
  checkGrowingList(*this, k);
  int listed = 0;
  if (replaying)
    checkReplay(*this, k, listed);
  else
    checkDemes(*this, k, listed);
  checkPlaceholders(tree, k);
  checkMigration(*this, k);
  checkTree(*this, k, listed);
  return k.ok();
}
