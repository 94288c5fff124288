/*
 * Fills one thread's expected-spectrum accumulators with branch lengths as genealogies are built.
 * After each coalescence, the tip counts below the new node's two children (in total and per pool)
 * go into per-node scratch, and each child branch length is added at those counts to whichever
 * joint, pairwise and multidimensional accumulators create made. create must run first, because
 * numPools sizes the scratch (numPools ints per node) and bounds every count loop. A node's counts
 * are the sum of its children's, so children must be complete before their parent. Minor-allele
 * variants fold counts above half the tips to their complement.
 */
#include "sfs/exp_sfs.h"

#include <iostream>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"

bool TExpectedSFS::create(const TDemeCollection& c) {
  // MAF is handled before DAF, each only when its switch is on, so numPools ends up as the pool
  // count of the last accumulator made.
  for (bool isMAF : {true, false}) {
    if (!(isMAF ? switches.compMAF : switches.compDAF)) continue;
    if (switches.isMultiSFS) {
      multiSFS& m = isMAF ? expMultiMAF : expMultiDAF;
      if (!m.createSFSdadiLike(c)) return false;
      // The three coordinates that addMulti writes are laid out again for this spectrum's pools.
      for (TSFSCoord* coord : {&nodeCoord, &desc1Coord, &desc2Coord})
        coord->initDadiLikePooledSFS(m.sampSize);
      numPools = static_cast<int>(m.sampSize.size());
    } else {
      AFS& a = isMAF ? expMAF : expDAF;
      if (!(switches.computePooledSFS ? a.createPooledArray(c) : a.createArrays(c))) return false;
      numPools = static_cast<int>(a.sampSize.size());
    }
    // Since a tree always has more than zero nodes, the next ensureScratch calls growScratch,
    // which sizes popDescCounts for the new numPools.
    scratchNodes = 0;  // sized again for these pools at the next genealogy
  }
  return true;
}

void TExpectedSFS::setMutRate(double mutRate) {
  for (AFS* a : {&expMAF, &expDAF}) a->mutRate = mutRate;
  for (multiSFS* m : {&expMultiMAF, &expMultiDAF}) m->mutRate = mutRate;
}

void TExpectedSFS::reset() {
  for (AFS* a : {&expMAF, &expDAF})
    if (a->arraysCreated) a->resetArrays();
  for (multiSFS* m : {&expMultiMAF, &expMultiDAF})
    if (m->created) m->resetSFS();
  ascTreeLength = 0;
}

TExpectedSFS& TExpectedSFS::operator+=(const TExpectedSFS& other) {
  if (other.expMultiMAF.created) expMultiMAF += other.expMultiMAF;
  if (other.expMultiDAF.created) expMultiDAF += other.expMultiDAF;
  if (other.expDAF.arraysCreated) expDAF += other.expDAF;
  if (other.expMAF.arraysCreated) expMAF += other.expMAF;
  return *this;
}

void TExpectedSFS::growScratch(const TTree& tree) {
  const std::size_t nodes = tree.nodes.size();
  // Resizing only grows, so stale values can remain, but setTip or setFromDescendants writes each
  // node before its counts are read.
  if (numDescSFS.size() < nodes) numDescSFS.resize(nodes, 0);
  if (popDescCounts.size() < nodes * static_cast<std::size_t>(numPools))
    popDescCounts.resize(nodes * static_cast<std::size_t>(numPools), 0);
  if (complement.size() < static_cast<std::size_t>(numPools))
    complement.resize(static_cast<std::size_t>(numPools));
  // numPools is fixed once the accumulators exist; a later change grows again.
  scratchNodes = numPools > 0 ? nodes : 0;
}

// Counts are written through local copies of numPools and of the array pointers: an
// int stored through a pointer could otherwise be numPools itself, and every store
// would reload them.
void TExpectedSFS::setTip(const TNode& tip) {
  const int pools = numPools;
  const std::size_t i = static_cast<std::size_t>(tip.nodeIndex);
  numDescSFS[i] = 1;
  int* c = popDescCounts.data() + i * static_cast<std::size_t>(pools);
  for (int k = 0; k < pools; ++k) c[k] = 0;
  // A tip of a deme without pool counts in no pool.
  if (tip.sfsPool >= 0 && tip.sfsPool < pools) c[tip.sfsPool] = 1;
}

void TExpectedSFS::setFromDescendants(const TNode& node) {
  const std::size_t pools = static_cast<std::size_t>(numPools);
  const std::size_t a = static_cast<std::size_t>(node.desc1->nodeIndex);
  const std::size_t b = static_cast<std::size_t>(node.desc2->nodeIndex);
  const std::size_t i = static_cast<std::size_t>(node.nodeIndex);
  int* desc = numDescSFS.data();
  // Both children must already be set: a tip by setTip, an internal node at its own creation.
  desc[i] = desc[a] + desc[b];
  int* all = popDescCounts.data();
  int* c = all + i * pools;
  const int* ca = all + a * pools;
  const int* cb = all + b * pools;
  for (std::size_t k = 0; k < pools; ++k) c[k] = ca[k] + cb[k];
}

namespace {

// The two branches below a new node (counts c1, c2 per pool, lengths l1, l2) into every
// per-pool and pairwise spectrum of `a`, each entry taking l1 before l2 as when the
// branches are added one after the other; the counts fit the spectra.
void addBranchPair(AFS& a, int pools, const int* c1, double l1, const int* c2, double l2) {
  std::vector<TSFSTable>* rows = a.jointSFS.data();
  for (int i = 0; i < pools; ++i) {
    TSFSTable* row = rows[i].data();
    double* own = row[i].v.data();
    own[c1[i]] += l1;
    own[c2[i]] += l2;
    for (int j = 0; j < i; ++j) {
      double* pair = row[j].v.data();
      const int cols = row[j].cols;
      // Pairwise tables are row-major with pool i's count as row; for example, cols 5, c1[i] 2 and
      // c1[j] 1 give entry 11.
      pair[c1[i] * cols + c1[j]] += l1;
      pair[c2[i] * cols + c2[j]] += l2;
    }
  }
}

}  // namespace

void TExpectedSFS::updateExpSFSFromAncestor(const TNode& node, const TTree& tree) {
  // numPools of 0 or less means create made no accumulator, and a tip has no branches below it.
  if (node.isTip() || numPools <= 0) return;  // nothing created: nothing to count for
  ensureScratch(tree);
  const TNode& d1 = *node.desc1;
  const TNode& d2 = *node.desc2;
  // Tips are set here because no coalescence creates them; internal children were set when they
  // were created.
  if (d1.isTip()) setTip(d1);
  if (d2.isTip()) setTip(d2);
  setFromDescendants(node);
  // A branch runs from the child's time up to the node's; for example, node time 10 and d1 time 4
  // give l1 = 6.
  const double l1 = node.time - d1.time, l2 = node.time - d2.time;
  const int i1 = d1.nodeIndex, i2 = d2.nodeIndex;
  // Both branches go in one call so that tip branches can also add to the singleton length.
  if (expMultiDAF.created) updateMultiDSFS(i1, i2, l1, l2, d1.isTip(), d2.isTip());
  if (expMultiMAF.created) {
    updateMultiMSFS(i1, l1, d1.isTip());
    updateMultiMSFS(i2, l2, d2.isTip());
  }
  if (hasJoint(expDAF)) {
    const int* c1 = counts(i1);
    const int* c2 = counts(i2);
    // Without singleton bookkeeping and with counts that fit, both branches in one pass.
    if (!switches.noSingleton && countsFit(expDAF, c1) && countsFit(expDAF, c2)) {
      expDAF.totTreeLength += l1;
      expDAF.totTreeLength += l2;
      addBranchPair(expDAF, numPools, c1, l1, c2, l2);
    } else {
      // On this path the tree length grows by each branch even when addJoint skips its counts.
      updateJointDSFS(i1, l1);
      updateJointDSFS(i2, l2);
    }
  }
  // Folding needs each node's own descendant total, so the MAF spectrum always goes branch by
  // branch.
  if (hasJoint(expMAF)) {
    updateJointMSFS(i1, l1);
    updateJointMSFS(i2, l2);
  }
}

bool TExpectedSFS::countsFit(const AFS& a, const int* c) {
  const int pools = numPools;
  // A fit needs the same pool count and each count within its pool's size; for example, sizes {4,
  // 6} and counts {5, 0} fail at k = 0.
  bool fits = a.numPools() == pools;
  for (int k = 0; fits && k < pools; ++k) fits = c[k] <= a.poolSize(k);
  if (!fits) reportMismatch();
  return fits;
}

void TExpectedSFS::reportMismatch() {
  // Only the first mismatch of this object prints; later ones return silently.
  if (reportedMismatch) return;
#pragma omp critical
  std::cerr << "TExpectedSFS: the genealogy's tips do not match the spectrum pools; "
               "its branches are left out"
            << std::endl;
  reportedMismatch = true;
}

void TExpectedSFS::addJoint(AFS& a, const int* c, double l, bool singletons) {
  if (!countsFit(a, c)) return;
  // Singletons are booked only when the caller asks and the run keeps singleton lengths.
  const bool bookSingletons = singletons && switches.noSingleton;
  const int pools = numPools;
  for (int i = 0; i < pools; ++i) {
    a.pop(i)[c[i]] += l;
    if (bookSingletons && c[i] == 1) a.singletonLen(i, i) += l;
    for (int j = 0; j < i; ++j) {
      a(i, j)(c[i], c[j]) += l;
      // A sum of 1 means that one of the two pools holds a single gene and the other none.
      if (bookSingletons && c[i] + c[j] == 1) a.singletonLen(i, j) += l;
    }
  }
}

// The branch at its minor-allele configuration: as is below half the genes, as its
// complement above, half of it at each exactly at half.
void TExpectedSFS::addMinorJoint(AFS& a, int node, double l, bool singletons) {
  const int d = numDescSFS[static_cast<std::size_t>(node)];
  const int* c = counts(node);
  // With 10 tips, d = 3 is added as is, d = 7 as its complement, and d = 5 as half of each.
  if (2 * d < numTips) {
    addJoint(a, c, l, singletons);
    return;
  }
  // The complement is pool size minus count; for example, size 6 and count 4 give 2.
  for (int k = 0; k < numPools; ++k) complement[static_cast<std::size_t>(k)] = a.poolSize(k) - c[k];
  if (2 * d > numTips) {
    addJoint(a, complement.data(), l, singletons);
  } else {
    // At exactly half, neither half books singletons.
    addJoint(a, c, 0.5 * l, false);
    addJoint(a, complement.data(), 0.5 * l, false);
  }
}

void TExpectedSFS::updateJointDSFS(int node, double l) {
  expDAF.totTreeLength += l;
  addJoint(expDAF, counts(node), l, true);
}

void TExpectedSFS::updateJointMSFS(int node, double l) {
  expMAF.totTreeLength += l;
  addMinorJoint(expMAF, node, l, true);
}

void TExpectedSFS::addMulti(multiSFS& m, TSFSCoord& coord, const int* c, double l) {
  // The coordinate is laid out again whenever its size differs from the current pool count.
  if (static_cast<int>(coord.coord.size()) != numPools) coord.initDadiLikePooledSFS(m.sampSize);
  for (int k = 0; k < numPools; ++k) {
    // When any count exceeds its pool's sample size, nothing is added; the coordinates already
    // written are overwritten on the next call.
    if (c[k] > m.sampSize[static_cast<std::size_t>(k)]) return;  // not this model's tips
    coord.coord[static_cast<std::size_t>(k)] = c[k];
  }
  m.sfs[static_cast<std::size_t>(coord.index())] += l;
}

void TExpectedSFS::addMinorMulti(multiSFS& m, int node, double l) {
  const int d = numDescSFS[static_cast<std::size_t>(node)];
  const int* c = counts(node);
  if (2 * d < numTips) {
    addMulti(m, nodeCoord, c, l);
    return;
  }
  for (int k = 0; k < numPools; ++k)
    complement[static_cast<std::size_t>(k)] = m.sampSize[static_cast<std::size_t>(k)] - c[k];
  if (2 * d > numTips) {
    addMulti(m, nodeCoord, complement.data(), l);
  } else {
    addMulti(m, nodeCoord, c, 0.5 * l);
    addMulti(m, nodeCoord, complement.data(), 0.5 * l);
  }
}

void TExpectedSFS::updateMultiDSFS(int desc1, int desc2, double l1, double l2, bool tip1,
                                   bool tip2) {
  // The tree length counts both branches even when addMulti skips them.
  expMultiDAF.totTreeLength += l1 + l2;
  addMulti(expMultiDAF, desc1Coord, counts(desc1), l1);
  addMulti(expMultiDAF, desc2Coord, counts(desc2), l2);
  if (switches.noSingleton) {
    // Each branch above a tip carries a derived singleton.
    if (tip1) expMultiDAF.totSingletonLength += l1;
    if (tip2) expMultiDAF.totSingletonLength += l2;
  }
}

void TExpectedSFS::updateMultiMSFS(int node, double l, bool isTip) {
  expMultiMAF.totTreeLength += l;
  addMinorMulti(expMultiMAF, node, l);
  const int d = numDescSFS[static_cast<std::size_t>(node)];
  // A minor singleton sits above one tip or above all but one, except at exactly half; with 2
  // tips, d = 1 is half and is excluded.
  if (switches.noSingleton && 2 * d != numTips && (isTip || d == numTips - 1))
    expMultiMAF.totSingletonLength += l;
}

void TExpectedSFS::setNumSims(int numSims) {
  for (AFS* a : {&expMAF, &expDAF}) a->numSims = numSims;
  for (multiSFS* m : {&expMultiMAF, &expMultiDAF}) m->numSims = numSims;
}
