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

bool reportObservation(long long k, long long numObs, const std::string& name) {
  std::cerr << "Unable to read observation " << k + 1 << " of the " << numObs << " announced by \""
            << name << "\"\n";
  return false;
}

// The number of observations at the head of a file; false when it does not open.
bool countAtHead(const std::string& name, long long& count) {
  TSFSTextReader in;
  if (!in.open(name)) return false;
  count = in.readLeadingInteger();
  return true;
}

std::string minorOrDerived(bool minorAllele, const char* minor, const char* derived) {
  return minorAllele ? minor : derived;
}

}  // namespace

bool TObsAFS::readObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  AFS probe(switches, isMAF);
  if (!probe.createArrays(c)) return false;
  const std::vector<int> fileIndex = sfsFileIndices(c);
  std::string name = sfsObsFileName(
      switches, prefix, minorOrDerived(isMAF || switches.foldedSFS, "_MAFpop", "_DAFpop"),
      sfsIndex(fileIndex[0]));
  long long n = 0;
  bool found = countAtHead(name, n);
  if (!found && fileIndex.size() >= 2) {
    name =
        sfsObsFileName(switches, prefix,
                       minorOrDerived(isMAF || switches.foldedSFS, "_jointMAFpop", "_jointDAFpop"),
                       sfsIndex(fileIndex[1], fileIndex[0]));
    found = countAtHead(name, n);
  }
  if (!found) return reportMissing(name);
  if (n < 1) return reportEmpty(name);
  return readObsJointAFS(prefix, c, isMAF, n);
}

bool TObsAFS::readObsJointAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF,
                              long long count) {
  // The pools of the model; a model without any is refused there (message written).
  std::vector<int> sizes;
  if (!getSFSPoolSizes(c, sizes)) return false;
  const int pools = static_cast<int>(sizes.size());
  const std::vector<int> fileIndex = sfsFileIndices(c);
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
  auto addSource = [&](int row, int col, const std::string& name) {
    sources.push_back({row, col, std::make_unique<TSFSTextReader>()});
    return sources.back().in->open(name) || reportUnopened(name);
  };
  auto indexOf = [&](int p) { return fileIndex[static_cast<std::size_t>(p)]; };
  // One pool: its own spectrum; several: the joint spectrum of every pair, higher first.
  if (pools == 1 &&
      !addSource(0, 0,
                 sfsObsFileName(switches, prefix,
                                minorOrDerived(isMAF || switches.foldedSFS, "_MAFpop", "_DAFpop"),
                                sfsIndex(indexOf(0)))))
    return false;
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
  for (long long k = 0; k < count; ++k) {
    AFS a(switches, isMAF);
    if (!a.createArrays(c)) return false;
    for (TSource& s : sources) {
      const bool ok =
          s.row == s.col ? a.readObsPopAFS(*s.in, s.row) : a.readObsPopPairAFS(*s.in, s.row, s.col);
      if (!ok) return reportObservation(k, count, s.in->name);
    }
    if (!isMAF && switches.foldedSFS) {
      if (pools == 1)
        a.fold1POPAFS();
      else
        a.fold2POPAFS();
    }
    list.push_back(std::move(a));
  }
  numObs = static_cast<int>(count);
  return true;
}

bool TObsAFS::readPooledObsAFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  const std::string name =
      sfsObsFileName(switches, prefix,
                     minorOrDerived(isMAF || switches.foldedSFS, "_MAFpooled", "_DAFpooled"), "");
  long long count = 0;
  if (!countAtHead(name, count)) {
    std::ofstream("where.ami") << name;
    return reportMissing(name);
  }
  if (count < 1) return reportEmpty(name);
  TSFSTextReader in;
  if (!in.open(name)) return reportUnopened(name);
  std::vector<AFS>& list = afs(isMAF);
  list.clear();
  for (long long k = 0; k < count; ++k) {
    AFS a(switches, isMAF);
    if (!a.createPooledArray(c)) return false;
    if (!a.readPooledObsPopAFS(in)) return reportObservation(k, count, name);
    list.push_back(std::move(a));
  }
  numObs = static_cast<int>(count);
  return true;
}

bool TObsAFS::readObsMultiSFS(const std::string& prefix, const TDemeCollection& c, bool isMAF) {
  const std::string name = sfsObsFileName(
      switches, prefix, minorOrDerived(isMAF || switches.foldedSFS, "_MSFS", "_DSFS"), "");
  long long count = 0;
  if (!countAtHead(name, count)) {
    std::cerr << "\nError! Unable to open multiSFS file \"" << name << "\"\n";
    return false;
  }
  if (count < 1) return reportEmpty(name);
  TSFSTextReader in;
  if (!in.open(name)) return reportUnopened(name);
  std::vector<multiSFS>& list = multi(isMAF);
  list.clear();
  for (long long k = 0; k < count; ++k) {
    multiSFS m(switches, isMAF);
    if (!m.createSFSdadiLike(c)) return false;
    if (!m.readObsSFS(in, k == 0)) return reportObservation(k, count, name);
    if (switches.noSingleton) m.identifySingletonEntries();
    list.push_back(std::move(m));
  }
  numObs = static_cast<int>(count);
  return true;
}

bool readObservedSFS(TObsAFS& obs, const std::string& prefix, const TDemeCollection& c) {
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
