// Consistency checks of a deme collection between two steps of the coalescent loop:
// lists and positions, lineage counts, alive flags, migration rates and the tree.
#include <algorithm>
#include <cmath>
#include <sstream>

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

void checkDemes(const TDemeCollection& c, TChecker& k, int& listed) {
  listed = 0;
  for (const TDeme& d : c.demes) {
    k.require(d.numLineages == d.VNL.size(), demeText("numLineages differs from VNL", d.demeId));
    k.require(d.isAlive == (d.sizeCT > 0),
              demeText("alive exactly while the size is positive", d.demeId));
    k.require(static_cast<std::size_t>(d.demeId) < c.demeAlive.size() &&
                  c.demeAlive[static_cast<std::size_t>(d.demeId)] == static_cast<char>(d.isAlive),
              demeText("packed alive flag disagrees", d.demeId));
    k.require(d.isAlive || d.numLineages == 0, demeText("dead deme holds lineages", d.demeId));
    listed += d.VNL.size();
    for (int p = 0; p < d.VNL.size(); ++p) {
      const TNode* n = d.VNL[p];
      if (!k.require(n != nullptr, demeText("null lineage", d.demeId))) continue;
      k.require(n->posInVNL == p, demeText("posInVNL disagrees with VNL", d.demeId));
      k.require(n->deme == d.demeId, demeText("lineage's deme disagrees", d.demeId));
      k.require(n->ancestor == nullptr, demeText("lineage already has an ancestor", d.demeId));
    }
    for (int p = d.VNL.size(); p < d.VNL.capacity(); ++p)
      k.require(d.VNL[p] == nullptr, demeText("slot above top not null", d.demeId));
  }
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
  if (c.isMigration) k.require(closeTo(c.totMigrProbaCT, tot), "totMigrProbaCT disagrees");
  k.require(!(c.migrationStopped && c.isMigration), "migration on after a nomig event");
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
      k.require(a >= t.numTips && a < used, "ancestor is not a used internal node");
    } else if (&n != t.root && n.posInVNL < 0) {
      ++waiting;
    }
  }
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
  checkDemes(*this, k, listed);
  checkMigration(*this, k);
  checkTree(*this, k, listed);
  return k.ok();
}
