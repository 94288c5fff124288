/*
 * Reads the observed site frequency spectrum files of a run into TObsAFS. readObservedSFS picks,
 * from the switches, the per-pool and pairwise joint files, one pooled file, or one
 * multidimensional file, and reads the MAF kind before the DAF kind. Each reader first opens a
 * file only to read the observation count at its head. It then opens the file again and reads that
 * many observations in order. A spectrum with no site to score is refused, and so is any line of
 * values left after the last announced observation. Every failure writes to std::cerr and returns
 * false, and numObs is set only when a kind is read in full.
 */
#include "sfs/obs_afs.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "coalescent/deme_collection.h"
#include "model/sim_settings.h"
#include "sfs/sfs_file_names.h"
#include "sfs/sfs_pools.h"
#include "sfs/sfs_text_reader.h"

namespace {

// Each report helper writes its message and returns false, so a caller can end with `return
// reportX(name)`.
bool reportMissing(const std::string& name) {
  std::cerr << "\nObserved data file (\"" << name << "\") does not seem to be present\n"
            << "Unable to compute the likelihood \n";
  return false;
}

bool reportEmpty(const std::string& name) {
  std::cerr << "\nFile (" << name << ") does not contain any data. Check your input files\n"
            << "Unable to compute the likelihood \n";
  return false;
}

bool reportUnopened(const std::string& name) {
  std::cerr << "\nError! Unable to open file \"" << name << "\"\n";
  return false;
}

// k counts from zero, so the first observation is reported as 1.
bool reportObservation(long long k, long long numObs, const std::string& name) {
  std::cerr << "Unable to read observation " << k + 1 << " of the " << numObs << " announced by \""
            << name << "\"\n";
  return false;
}

// The number of observations at the head of a file; false when it does not open.  A
// file without its header line gives TSFSTextReader::kNoCount (reported).
bool countAtHead(const std::string& name, long long& count) {
  TSFSTextReader in;
  // False only when the file does not open, and then count is left untouched; a missing header
  // still returns true, with count set to kNoCount.
  if (!in.open(name)) return false;
  count = in.readLeadingInteger();
  return true;
}

// A count read from the head of an opened file: at least one observation.
bool announcesObservations(long long count, const std::string& name) {
  // The reader has already reported a missing header, so nothing more is written here; a count of
  // 0 or below is reported as an empty file.
  if (count == TSFSTextReader::kNoCount) return false;
  return count >= 1 || reportEmpty(name);
}

// A spectrum scores sites: one holding none (all zero, or only the all-zero class when
// monomorphic sites are left out) is refused.
bool holdsSites(double total, double monomorphic, const TRunSwitches& switches,
                const TSFSTextReader& in, long long k) {
  // Without includeMonoSites, entry 0 (the all-zero class) is not scored. For example, total 120
  // with t[0] = 120 gives 0 scored sites, and the spectrum is refused as holding only monomorphic
  // sites.
  const double scored = switches.includeMonoSites ? total : total - monomorphic;
  if (scored > 0) return true;
  return in.fail("observation " + std::to_string(k + 1) + " of " + in.demes + " holds " +
                 (total > 0 ? "only monomorphic sites, which -0 leaves out" : "no site") +
                 ": there is nothing to score");
}

// Every line of a file is read once its announced observations are: a line left over
// is an observation the first line does not announce, or a spectrum of more classes
// than the model's samples give.
bool nothingLeft(TSFSTextReader& in, long long count) {
  // The line number is taken before countDataLinesLeft reads on, so the message names the last
  // line of the announced observations.
  const int last = in.lineNo;
  const long long left = in.countDataLinesLeft();
  if (left == 0) return true;
  std::cerr << "\nError! in file \"" << in.name << "\": " << left
            << " line(s) of values follow line " << last << ", the end of the " << count
            << " observation(s) its first line announces for the model's samples of " << in.demes
            << "\n";
  return false;
}

std::string demeLabel(int deme) {
  return "deme " + std::to_string(deme);
}

std::string minorOrDerived(bool minorAllele, const char* minor, const char* derived) {
  return minorAllele ? minor : derived;
}

// The observed files of the pooled and of the multidimensional spectrum, and those the
// per-pool reader looks for first: the first pool's spectrum, then (two pools or more)
// the joint spectrum of the first two.
std::string pooledFileName(const TRunSwitches& switches, const std::string& prefix, bool isMAF) {
  // A folded run always uses the minor-allele tag, even when the DAF kind is read.
  return sfsObsFileName(switches, prefix,
                        minorOrDerived(isMAF || switches.foldedSFS, "_MAFpooled", "_DAFpooled"),
                        "");
}
std::string multiFileName(const TRunSwitches& switches, const std::string& prefix, bool isMAF) {
  return sfsObsFileName(switches, prefix,
                        minorOrDerived(isMAF || switches.foldedSFS, "_MSFS", "_DSFS"), "");
}
std::vector<std::string> poolFileNames(const TRunSwitches& switches, const std::string& prefix,
                                       const TDemeCollection& c, bool isMAF) {
  const bool minor = isMAF || switches.foldedSFS;
  // A collection without file indices gives no names at all.
  const std::vector<int> fileIndex = sfsFileIndices(c);
  std::vector<std::string> names;
  if (fileIndex.empty()) return names;
  names.push_back(sfsObsFileName(switches, prefix, minorOrDerived(minor, "_MAFpop", "_DAFpop"),
                                 sfsIndex(fileIndex[0])));
  // The joint file is indexed by the second pool and then the first, the same order
  // readObsJointAFS uses for its pair (1, 0).
  if (fileIndex.size() >= 2)
    names.push_back(sfsObsFileName(switches, prefix,
                                   minorOrDerived(minor, "_jointMAFpop", "_jointDAFpop"),
                                   sfsIndex(fileIndex[1], fileIndex[0])));
  return names;
}

}  // namespace

std::vector<std::string> leadingObservedFiles(const TRunSwitches& switches,
                                              const std::string& prefix, const TDemeCollection& c,
                                              bool isMAF) {
  // Pooled comes before multidimensional, which comes before per pool, the same precedence
  // readObservedSFS applies.
  if (switches.computePooledSFS) return {pooledFileName(switches, prefix, isMAF)};
  if (switches.isMultiSFS) return {multiFileName(switches, prefix, isMAF)};
  return poolFileNames(switches, prefix, c, isMAF);
}

bool observedSpectraAbsent(const TRunSwitches& switches, const std::string& prefix,
                           const TDemeCollection& c) {
  // Only the kinds the run computes are checked. If neither kind is asked for, the result is true;
  // one leading file that opens makes it false.
  for (bool isMAF : {true, false}) {
    if (!(isMAF ? switches.compMAF : switches.compDAF)) continue;
    for (const std::string& name : leadingObservedFiles(switches, prefix, c, isMAF))
      if (std::ifstream(name).good()) return false;
  }
  return true;
}

bool TObsAFS::readObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  // The probe is built only to check that arrays can be created for this collection, and it is
  // then dropped.
  AFS probe(switches, isMAF);
  if (!probe.createArrays(c)) return false;
  const std::vector<std::string> names = poolFileNames(switches, prefix, c, isMAF);
  std::string name;
  long long n = 0;
  bool found = false;
  // The names are tried in order, and the first that opens gives the count. If none opens, name is
  // the last one tried, and that is the name the missing-file message shows.
  for (std::size_t k = 0; k < names.size() && !found; ++k) {
    name = names[k];
    found = countAtHead(name, n);
  }
  if (!found) return reportMissing(name);
  if (!announcesObservations(n, name)) return false;
  // The count came from the first file found, and readObsJointAFS opens every file of the model
  // afresh to read that many observations from each.
  return readObsJointAFS(prefix, c, isMAF, n);
}

bool TObsAFS::readObsJointAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF,
                              long long count) {
  // The pools of the model; a model without any is refused there (message written).
  std::vector<int> sizes;
  if (!getSFSPoolSizes(c, sizes)) return false;
  const int pools = static_cast<int>(sizes.size());
  const std::vector<int> fileIndex = sfsFileIndices(c);
  // Every pool needs its own file index, because the file names are built from fileIndex[p].
  if (static_cast<int>(fileIndex.size()) != pools) {
    std::cerr << "TObsAFS::readObsJointAFS: the demes do not form " << pools << " pools"
              << std::endl;
    return false;
  }
  // One open file per spectrum, each read on from where the last observation ended.
  struct TSource {
    int row, col;
    std::unique_ptr<TSFSTextReader> in;
  };
  std::vector<TSource> sources;
  auto indexOf = [&](int p) { return fileIndex[static_cast<std::size_t>(p)]; };
  auto addSource = [&](int row, int col, const std::string& name) {
    sources.push_back({row, col, std::make_unique<TSFSTextReader>()});
    TSFSTextReader& in = *sources.back().in;
    // The label is used in messages, e.g. "demes 2 and 0" for pair (1, 0) when fileIndex is {0,
    // 2}.
    in.demes = row == col ? demeLabel(indexOf(row))
                          : "demes " + std::to_string(indexOf(row)) + " and " +
                                std::to_string(indexOf(col));
    // On failure the message is written and the whole read stops.
    return in.open(name) || reportUnopened(name);
  };
  // One pool: its own spectrum; several: the joint spectrum of every pair, higher first.
  if (pools == 1 &&
      !addSource(0, 0,
                 sfsObsFileName(switches, prefix,
                                minorOrDerived(isMAF || switches.foldedSFS, "_MAFpop", "_DAFpop"),
                                sfsIndex(indexOf(0)))))
    return false;
  // With three pools the files are (1,0), (2,0), (2,1). With two or more pools, no single-pool
  // file is read.
  for (int i = 1; i < pools; ++i)
    for (int j = 0; j < i; ++j)
      if (!addSource(i, j,
                     sfsObsFileName(switches, prefix,
                                    minorOrDerived(isMAF || switches.foldedSFS, "_jointMAFpop",
                                                   "_jointDAFpop"),
                                    sfsIndex(indexOf(i), indexOf(j)))))
        return false;
  std::vector<AFS>& list = afs(isMAF);
  list.clear();
  // The files are read in step: observation k is read from every source before observation k + 1.
  for (long long k = 0; k < count; ++k) {
    AFS a(switches, isMAF);
    if (!a.createArrays(c)) return false;
    for (TSource& s : sources) {
      const bool ok =
          s.row == s.col ? a.readObsPopAFS(*s.in, s.row) : a.readObsPopPairAFS(*s.in, s.row, s.col);
      if (!ok) return reportObservation(k, count, s.in->name);
      const TSFSTable& t = s.row == s.col ? a.pop(s.row) : a(s.row, s.col);
      if (!holdsSites(t.sum(), t[0], switches, *s.in, k)) return false;
    }
    // Only the DAF kind is folded here. Its values were read from the minor-allele files that a
    // folded run names for both kinds.
    if (!isMAF && switches.foldedSFS) {
      if (pools == 1)
        a.fold1POPAFS();
      else
        a.fold2POPAFS();
    }
    list.push_back(std::move(a));
  }
  // Leftover lines are checked only after every observation has been read, and they are checked in
  // every file.
  for (TSource& s : sources)
    if (!nothingLeft(*s.in, count)) return false;
  // numObs is overwritten by each kind read, so after MAF and DAF it holds the DAF count.
  numObs = static_cast<int>(count);
  return true;
}

bool TObsAFS::readPooledObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  const std::string name = pooledFileName(switches, prefix, isMAF);
  long long count = 0;
  if (!countAtHead(name, count)) return reportMissing(name);
  if (!announcesObservations(count, name)) return false;
  TSFSTextReader in;
  // The file is opened a second time, and the reader starts again from its head.
  if (!in.open(name)) return reportUnopened(name);
  in.demes = "the pooled sample";
  std::vector<AFS>& list = afs(isMAF);
  list.clear();
  for (long long k = 0; k < count; ++k) {
    AFS a(switches, isMAF);
    if (!a.createPooledArray(c)) return false;
    // Each observation gets a fresh pooled array before it is read.
    if (!a.readPooledObsPopAFS(in)) return reportObservation(k, count, name);
    if (!holdsSites(a.pop(0).sum(), a.pop(0)[0], switches, in, k)) return false;
    list.push_back(std::move(a));
  }
  if (!nothingLeft(in, count)) return false;
  numObs = static_cast<int>(count);
  return true;
}

bool TObsAFS::readObsMultiSFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  const std::string name = multiFileName(switches, prefix, isMAF);
  long long count = 0;
  // A missing multidimensional file gets its own message here rather than the generic missing-file
  // report.
  if (!countAtHead(name, count)) {
    std::cerr << "\nError! Unable to open multiSFS file \"" << name << "\"\n";
    return false;
  }
  if (!announcesObservations(count, name)) return false;
  TSFSTextReader in;
  if (!in.open(name)) return reportUnopened(name);
  in.demes = "the multidimensional spectrum";
  std::vector<multiSFS>& list = multi(isMAF);
  list.clear();
  for (long long k = 0; k < count; ++k) {
    multiSFS m(switches, isMAF);
    if (!m.createSFSdadiLike(c)) return false;
    // Only the first observation is read with the second argument true.
    if (!m.readObsSFS(in, k == 0)) return reportObservation(k, count, name);
    // An empty spectrum is checked with 0 as its monomorphic entry.
    if (!holdsSites(m.totObsNumSites, m.sfs.empty() ? 0 : m.sfs[0], switches, in, k)) return false;
    // Under noSingleton, the singleton entries are found again for every observation.
    if (switches.noSingleton) m.identifySingletonEntries();
    list.push_back(std::move(m));
  }
  if (!nothingLeft(in, count)) return false;
  numObs = static_cast<int>(count);
  return true;
}

bool readObservedSFS(TObsAFS& obs, const std::string& prefix, const TDemeCollection& c) {
  // The MAF kind is read first, and a failure there means the DAF kind is never read.
  for (bool isMAF : {true, false}) {
    if (!(isMAF ? obs.switches.compMAF : obs.switches.compDAF)) continue;
    bool ok;
    if (obs.switches.computePooledSFS)
      ok = obs.readPooledObsAFS(prefix, c, isMAF);
    else if (obs.switches.isMultiSFS)
      ok = obs.readObsMultiSFS(prefix, c, isMAF);
    else
      ok = obs.readObsAFS(prefix, c, isMAF);
    if (!ok) return false;
  }
  return true;
}
