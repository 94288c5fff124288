// Test helpers of the spectrum code: deme collections with given pools, genealogies from
// Newick-like strings, and the naive expected spectrum of a genealogy (every branch and the tips
// below it, enumerated).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "sfs/afs.h"
#include "sfs/exp_sfs.h"
#include "sfs/multi_sfs.h"

namespace sfstest {

// Demes with the given samples; pools[d] is deme d's pool (-1: none).  Without pools
// the sampled demes are pools 0, 1, ... in order.
inline TDemeCollection demesWithPools(const std::vector<int>& samples,
                                      std::vector<int> pools = {}) {
  TDemeCollection c;
  c.numDemes = static_cast<int>(samples.size());
  c.demes.resize(samples.size());
  int next = 0;
  for (std::size_t d = 0; d < samples.size(); ++d) {
    c.demes[d].demeId = static_cast<int>(d);
    c.demes[d].sampleSize = samples[d];
    c.demes[d].sfsPool = pools.empty() ? (samples[d] > 0 ? next++ : -1) : pools[d];
  }
  return c;
}

// A genealogy written as Newick, e.g. "((0:1,0:1):2,1:3)": tip labels are deme indices,
// branch lengths in time units.  Tips take the deme's pool; the demes' samples (sizes
// and sampled nodes, in order of appearance) come from the tree.  Internal nodes are
// created children first, as the coalescent creates them.
struct TGenealogy {
  TGenealogy(
      const std::string& newick, const std::vector<int>& pools,
      const std::function<int(int)>& demeOfLabel = [](int label) { return label; }) {
    text = newick;
    std::size_t pos = 0;
    int root = parse(pos, demeOfLabel);
    std::vector<double> depth(parsed.size(), 0);
    double maxDepth = 0;
    for (int i = static_cast<int>(parsed.size()) - 1; i >= 0; --i) {  // parents come later
      for (int child : parsed[static_cast<std::size_t>(i)].children)
        depth[static_cast<std::size_t>(child)] =
            depth[static_cast<std::size_t>(i)] + parsed[static_cast<std::size_t>(child)].length;
    }
    for (double d : depth) maxDepth = std::max(maxDepth, d);
    std::vector<int> samples(pools.size(), 0);
    int numTips = 0;
    for (const TParsed& p : parsed)
      if (p.children.empty()) {
        ++numTips;
        ++samples[static_cast<std::size_t>(p.deme)];
      }
    c = demesWithPools(samples, pools);
    c.tree.allocate_tree(numTips);
    std::vector<TNode*> node(parsed.size(), nullptr);
    int nextTip = 0;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
      const double time = maxDepth - depth[i];
      if (parsed[i].children.empty()) {
        TNode* tip = c.tree.node(nextTip++);
        tip->time = time;
        tip->samplingDeme = tip->deme = parsed[i].deme;
        tip->sfsPool = pools[static_cast<std::size_t>(parsed[i].deme)];
        c.demes[static_cast<std::size_t>(parsed[i].deme)].sampledNodes.Add(tip);
        node[i] = tip;
      } else {
        node[i] =
            c.tree.createAncestor(node[static_cast<std::size_t>(parsed[i].children[0])],
                                  node[static_cast<std::size_t>(parsed[i].children[1])], time, 0);
      }
    }
    c.tree.root = node[static_cast<std::size_t>(root)];
  }

  // Internal nodes in creation order.
  std::vector<const TNode*> internalNodes() const {
    std::vector<const TNode*> out;
    for (int k = 0; k < c.tree.numCoalescences; ++k)
      out.push_back(&c.tree.nodes[static_cast<std::size_t>(c.tree.numTips + k)]);
    return out;
  }

  TDemeCollection c;

 private:
  struct TParsed {
    std::vector<int> children;
    double length = 0;
    int deme = -1;
  };
  int parse(std::size_t& pos, const std::function<int(int)>& demeOfLabel) {
    TParsed p;
    if (text[pos] == '(') {
      ++pos;
      p.children.push_back(parse(pos, demeOfLabel));
      ++pos;  // ','
      p.children.push_back(parse(pos, demeOfLabel));
      ++pos;  // ')'
    } else {
      char* end = nullptr;
      p.deme = demeOfLabel(static_cast<int>(std::strtol(text.c_str() + pos, &end, 10)));
      pos = static_cast<std::size_t>(end - text.c_str());
    }
    if (pos < text.size() && text[pos] == ':') {
      char* end = nullptr;
      p.length = std::strtod(text.c_str() + pos + 1, &end);
      pos = static_cast<std::size_t>(end - text.c_str());
    }
    parsed.push_back(p);
    return static_cast<int>(parsed.size()) - 1;
  }
  std::string text;
  std::vector<TParsed> parsed;
};

// Runs the fast accumulation over a genealogy the way the coalescent does.
inline void accumulate(TExpectedSFS& acc, const TTree& tree) {
  for (int k = 0; k < tree.numCoalescences; ++k)
    acc.updateExpSFSFromAncestor(tree.nodes[static_cast<std::size_t>(tree.numTips + k)], tree);
}

// --- naive expected spectra: every branch, the tips below it found by climbing ---------
struct TBranch {
  double length;
  std::vector<int> counts;  // tips below per pool
  int tipsBelow;            // all tips, with or without pool
};

inline std::vector<TBranch> enumerateBranches(const TTree& tree, int numPools) {
  std::vector<TBranch> out;
  for (int i = 0; i < tree.numTips + tree.numCoalescences; ++i) {
    const TNode& n = tree.nodes[static_cast<std::size_t>(i)];
    if (!n.ancestor) continue;
    TBranch b{n.ancestor->time - n.time, std::vector<int>(std::size_t(numPools), 0), 0};
    for (int t = 0; t < tree.numTips; ++t) {
      const TNode* tip = &tree.nodes[static_cast<std::size_t>(t)];
      bool below = false;
      for (const TNode* a = tip; a; a = a->ancestor) below = below || a == &n;
      if (!below) continue;
      ++b.tipsBelow;
      if (tip->sfsPool >= 0 && tip->sfsPool < numPools)
        ++b.counts[static_cast<std::size_t>(tip->sfsPool)];
    }
    out.push_back(b);
  }
  return out;
}

// Configurations a branch adds to, with weights: DAF its own; MAF the minor one (half
// at each end when it holds exactly half the tips).
inline std::vector<std::pair<std::vector<int>, double>> placements(const TBranch& b,
                                                                   const std::vector<int>& sizes,
                                                                   int numTips, bool maf) {
  std::vector<int> other(sizes.size());
  for (std::size_t k = 0; k < sizes.size(); ++k) other[k] = sizes[k] - b.counts[k];
  if (!maf || 2 * b.tipsBelow < numTips) return {{b.counts, 1.0}};
  if (2 * b.tipsBelow > numTips) return {{other, 1.0}};
  return {{b.counts, 0.5}, {other, 0.5}};
}

inline int flat(const std::vector<int>& c, const std::vector<int>& sizes) {
  int x = 0;
  for (std::size_t k = 0; k < sizes.size(); ++k) x = x * (sizes[k] + 1) + c[k];
  return x;
}

// Naive per-pool and pairwise spectra: table [i][j] flattened as in AFS.
struct TNaiveSpectra {
  std::map<std::pair<int, int>, std::vector<double>> joint;  // (i, j), j <= i
  std::vector<double> multi;
  double treeLength = 0;
};

inline TNaiveSpectra naiveSpectra(const TTree& tree, const std::vector<int>& sizes, bool maf) {
  TNaiveSpectra s;
  const int K = static_cast<int>(sizes.size());
  int entries = 1;
  for (int n : sizes) entries *= n + 1;
  s.multi.assign(std::size_t(entries), 0.0);
  for (int i = 0; i < K; ++i)
    for (int j = 0; j <= i; ++j)
      s.joint[{i, j}].assign(
          std::size_t((sizes[std::size_t(i)] + 1) * (i == j ? 1 : sizes[std::size_t(j)] + 1)), 0.0);
  for (const TBranch& b : enumerateBranches(tree, K)) {
    s.treeLength += b.length;
    for (const auto& [c, w] : placements(b, sizes, tree.numTips, maf)) {
      s.multi[std::size_t(flat(c, sizes))] += w * b.length;
      for (int i = 0; i < K; ++i)
        for (int j = 0; j <= i; ++j) {
          const int cell =
              i == j ? c[std::size_t(i)]
                     : c[std::size_t(i)] * (sizes[std::size_t(j)] + 1) + c[std::size_t(j)];
          s.joint[{i, j}][std::size_t(cell)] += w * b.length;
        }
    }
  }
  return s;
}

}  // namespace sfstest
