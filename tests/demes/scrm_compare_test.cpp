// Demes models simulated through their converted parameter files against scrm (Debian
// package) running the same model: mean pairwise coalescence times within and between
// demes, and the mean branch-length spectrum of every deme.  Skipped when scrm is
// absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coalescent/build_deme_collection.h"
#include "coalescent/deme_collection.h"
#include "demes/demes_reader.h"
#include "demes/par_from_demes.h"
#include "foundation/global_random.h"
#include "model/par_line_reader.h"
#include "model/sim_settings.h"

namespace {

const char* kScrm = "/usr/bin/scrm";

// A genealogy as both simulators give it: parents, times in generations, the deme of
// each tip (-1 for the inner nodes) and the tips in sample order (a Newick text lists
// them in tree order, which would pair close relatives).
struct TGenealogy {
  std::vector<int> parent;
  std::vector<double> time;
  std::vector<int> deme;
  std::vector<int> tips;
};

// Per genealogy: the coalescence time of the first two tips of each deme, of the first
// tips of two demes, then the branch lengths above k tips of deme d (k = 1 .. n_d - 1),
// deme after deme.
std::vector<double> statistics(const TGenealogy& g, const std::vector<int>& sampleSizes) {
  const std::size_t nodes = g.parent.size();
  const int demes = static_cast<int>(sampleSizes.size());
  std::vector<std::vector<int>> below(nodes, std::vector<int>(std::size_t(demes), 0));
  std::vector<int> first(std::size_t(demes), -1), second(std::size_t(demes), -1);
  for (int tip : g.tips) {
    const std::size_t v = std::size_t(tip);
    const int d = g.deme[v];
    int& slot = first[std::size_t(d)] < 0 ? first[std::size_t(d)] : second[std::size_t(d)];
    if (slot < 0) slot = static_cast<int>(v);
    for (int u = static_cast<int>(v); u >= 0; u = g.parent[std::size_t(u)])
      ++below[std::size_t(u)][std::size_t(d)];
  }
  auto meet = [&g](int a, int b) {
    std::vector<bool> seen(g.parent.size(), false);
    for (int u = a; u >= 0; u = g.parent[std::size_t(u)]) seen[std::size_t(u)] = true;
    int u = b;
    while (!seen[std::size_t(u)]) u = g.parent[std::size_t(u)];
    return g.time[std::size_t(u)];
  };
  std::vector<double> out;
  for (int d = 0; d < demes; ++d)
    out.push_back(meet(first[std::size_t(d)], second[std::size_t(d)]));
  for (int d = 0; d + 1 < demes; ++d)
    out.push_back(meet(first[std::size_t(d)], first[std::size_t(d + 1)]));
  for (int d = 0; d < demes; ++d) {
    std::vector<double> spectrum(std::size_t(sampleSizes[std::size_t(d)] - 1), 0.0);
    for (std::size_t v = 0; v < nodes; ++v) {
      const int k = below[v][std::size_t(d)];
      if (g.parent[v] < 0 || k == 0 || k >= sampleSizes[std::size_t(d)]) continue;
      spectrum[std::size_t(k - 1)] += g.time[std::size_t(g.parent[v])] - g.time[v];
    }
    out.insert(out.end(), spectrum.begin(), spectrum.end());
  }
  return out;
}

// Reads one Newick tree of scrm (tips 1 .. n, the samples of the demes in order).
class TNewick {
 public:
  TNewick(const std::string& text, double scale, const std::vector<int>& sampleSizes)
      : s(text), unit(scale) {
    for (std::size_t d = 0; d < sampleSizes.size(); ++d)
      for (int k = 0; k < sampleSizes[d]; ++k) tipDeme.push_back(static_cast<int>(d));
  }
  TGenealogy parse() {
    g.tips.assign(tipDeme.size(), -1);
    node();
    return g;
  }

 private:
  // Returns the node's index; its time is set, its parent set by the caller.
  int node() {
    int v = 0;
    if (s[at] == '(') {
      ++at;
      std::vector<std::pair<int, double>> children;
      for (;;) {
        const int c = node();
        children.push_back({c, length()});
        if (s[at++] == ')') break;
      }
      v = add(-1);
      const double t = g.time[std::size_t(children[0].first)] + children[0].second;
      g.time[std::size_t(v)] = t;
      for (const auto& c : children) g.parent[std::size_t(c.first)] = v;
    } else {
      std::size_t end = s.find_first_of(":,);", at);
      const int label = std::stoi(s.substr(at, end - at));
      at = end;
      v = add(tipDeme[std::size_t(label - 1)]);
      g.tips[std::size_t(label - 1)] = v;
    }
    return v;
  }
  double length() {
    if (s[at] != ':') return 0;
    std::size_t used = 0;
    const double l = std::stod(s.substr(at + 1), &used);
    at += 1 + used;
    return l * unit;
  }
  int add(int deme) {
    g.parent.push_back(-1);
    g.time.push_back(0);
    g.deme.push_back(deme);
    return static_cast<int>(g.parent.size()) - 1;
  }

  const std::string& s;
  double unit;
  std::size_t at = 0;
  std::vector<int> tipDeme;
  TGenealogy g;
};

std::vector<std::vector<double>> scrmStatistics(const std::string& args, int reps, double fourN0,
                                                const std::vector<int>& sampleSizes) {
  int total = 0;
  for (int n : sampleSizes) total += n;
  const std::string command = std::string(kScrm) + " " + std::to_string(total) + " " +
                              std::to_string(reps) + " " + args + " -T -seed 2718";
  std::vector<std::vector<double>> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line[0] == '(')
      out.push_back(statistics(TNewick(line, fourN0, sampleSizes).parse(), sampleSizes));
    line.clear();
  }
  pclose(pipe);
  return out;
}

// The converted parameter file read by the program's reader and simulated by its engine;
// column[d] is the place of deme d among the sampled demes.
std::vector<std::vector<double>> ourStatistics(const std::string& par, int reps,
                                               const std::vector<int>& sampleSizes,
                                               const std::vector<int>& column) {
  static const bool tables = [] {
    GlobalRandom::initializeLookUpTables();
    return true;
  }();
  (void)tables;
  std::vector<std::vector<double>> out;
  TRunSwitches switches;
  switches.consoleOutput = false;
  TSimSettings settings(switches);
  TParLineReader reader(par, "converted");
  if (!settings.readModel(reader, false, false, true)) return out;
  TDemeCollection demes;
  if (!buildDemeCollection(settings, demes)) return out;
  GlobalRandom generator;
  generator.InitializeGenerator(161803);
  demes.random = &generator;
  for (int r = 0; r < reps; ++r) {
    if (demes.buildTreeNoRecContinousTime() != TDemeCollection::kMRCAFound) return {};
    TGenealogy g;
    const std::vector<TNode>& nodes = demes.tree.nodes;
    for (const TNode& n : nodes) {
      // The root's ancestor link may keep an earlier genealogy's value.
      g.parent.push_back(
          n.ancestor && &n != demes.tree.root ? static_cast<int>(n.ancestor - nodes.data()) : -1);
      g.time.push_back(n.time * TDemeCollection::CTTimeUnit);
      const bool tip = n.isTip() && n.samplingDeme >= 0;
      g.deme.push_back(tip ? column[std::size_t(n.samplingDeme)] : -1);
      if (tip) g.tips.push_back(static_cast<int>(g.parent.size()) - 1);
    }
    out.push_back(statistics(g, sampleSizes));
  }
  return out;
}

struct TMeanSe {
  double mean = 0, se = 0;
};

TMeanSe column(const std::vector<std::vector<double>>& rows, std::size_t k) {
  double sum = 0, sum2 = 0;
  for (const auto& r : rows) sum += r[k];
  const double n = static_cast<double>(rows.size());
  const double mean = sum / n;
  for (const auto& r : rows) sum2 += (r[k] - mean) * (r[k] - mean);
  return {mean, std::sqrt(sum2 / (n - 1) / n)};
}

struct TScrmCase {
  const char* name;
  const char* yaml;
  std::vector<std::pair<std::string, int>> samples;  // individuals, two gene copies each
  std::string scrmArgs;                              // the same model, 4 N0 generations a unit
  double fourN0;
};

const TScrmCase kCases[] = {
    // anc splits into A and B 2000 generations ago; they exchange 1e-4 per generation
    // for the last 1000.
    {"split and symmetric migration",
     R"(
time_units: generations
demes:
  - {name: anc, epochs: [{end_time: 2000, start_size: 10000}]}
  - {name: A, ancestors: [anc], epochs: [{start_size: 5000}]}
  - {name: B, ancestors: [anc], epochs: [{start_size: 20000}]}
migrations:
  - {demes: [A, B], rate: 1e-4, start_time: 1000}
)",
     {{"A", 2}, {"B", 2}},
     "-I 2 4 4 -n 1 0.5 -n 2 2 -m 1 2 4 -m 2 1 4 -em 0.025 1 2 0 -em 0.025 2 1 0 "
     "-ej 0.05 2 1 -en 0.05 1 1",
     40000},
    // A bottleneck to 1000 individuals 2000 generations ago, then exponential growth to
    // 20000 (in years of 25 generations... of 25 years each).
    {"bottleneck and growth",
     R"(
time_units: years
generation_time: 25
demes:
  - name: X
    epochs:
      - {end_time: 50000, start_size: 5000}
      - {start_size: 1000, end_size: 20000}
)",
     {{"X", 4}},
     "-G 119.8292909 -eN 0.025 0.25",
     80000},
    // B splits from A 4000 generations ago; a pulse from B replaces 30 % of A 500 ago.
    {"pulse",
     R"(
time_units: generations
demes:
  - {name: A, epochs: [{start_size: 10000}]}
  - {name: B, ancestors: [A], start_time: 4000, epochs: [{start_size: 10000}]}
pulses:
  - {sources: [B], dest: A, time: 500, proportions: [0.3]}
)",
     {{"A", 2}, {"B", 2}},
     "-I 2 4 4 -eps 0.0125 1 2 0.7 -ej 0.1 2 1",
     40000},
    // A and B split from anc 3000 generations ago; B receives migrants of A for the
    // last 1500; C is 40 % A and 60 % B from 200 generations ago.
    {"admixed deme and asymmetric migration",
     R"(
time_units: generations
demes:
  - {name: anc, epochs: [{end_time: 3000, start_size: 10000}]}
  - {name: A, ancestors: [anc], epochs: [{start_size: 8000}]}
  - {name: B, ancestors: [anc], epochs: [{start_size: 12000}]}
  - {name: C, ancestors: [A, B], proportions: [0.4, 0.6], start_time: 200,
     epochs: [{start_size: 5000}]}
migrations:
  - {source: A, dest: B, rate: 2e-4, start_time: 1500}
)",
     {{"A", 2}, {"B", 2}, {"C", 2}},
     "-I 3 4 4 4 -n 1 0.8 -n 2 1.2 -n 3 0.5 -m 2 1 8 -em 0.0375 2 1 0 "
     "-eps 0.005 3 1 0.6 -ej 0.005 3 2 -ej 0.075 2 1 -en 0.075 1 1",
     40000},
};

TEST(DemesAgainstScrm, ConvertedModelsAgreeWithScrm) {
  if (access(kScrm, X_OK) != 0) GTEST_SKIP() << "scrm is not installed";
  const int reps = 3000;
  for (const TScrmCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TDemesModel model;
    ASSERT_TRUE(readDemesText(c.yaml, c.name, model));
    TParOptions options;
    options.samples = c.samples;
    options.block = "DNA 10 0 1e-8 0.33";
    std::ostringstream par;
    ASSERT_TRUE(writeParFile(model, options, par));
    std::vector<int> sampleSizes, place(model.demes.size(), -1);
    for (const auto& s : c.samples) {
      place[std::size_t(model.demeIndex(s.first))] = static_cast<int>(sampleSizes.size());
      sampleSizes.push_back(2 * s.second);
    }
    const auto ours = ourStatistics(par.str(), reps, sampleSizes, place);
    const auto theirs = scrmStatistics(c.scrmArgs, reps, c.fourN0, sampleSizes);
    ASSERT_EQ(static_cast<int>(ours.size()), reps) << par.str();
    ASSERT_EQ(static_cast<int>(theirs.size()), reps);
    for (std::size_t k = 0; k < ours[0].size(); ++k) {
      const TMeanSe a = column(ours, k), b = column(theirs, k);
      EXPECT_NEAR(a.mean, b.mean, 4 * std::sqrt(a.se * a.se + b.se * b.se))
          << "statistic " << k << " (pairwise times first, then the spectra)";
    }
  }
}

}  // namespace
