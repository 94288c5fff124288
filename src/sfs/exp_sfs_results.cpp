// Expected spectra once all genealogies are in: relative values, likelihood columns and
// the expected-spectrum files.
#include <iostream>

#include "sfs/exp_sfs.h"
#include "sfs/fs_spectra.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_format.h"

void TExpectedSFS::setRelativeValues(const TObsAFS* observed) {
  // Per-pool spectra are normalised without reference to any observation.
  for (AFS* a : {&expMAF, &expDAF})
    if (a->arraysCreated) a->setAFSRelativeValuesAndComputeMinSFS();
  for (multiSFS* m : {&expMultiMAF, &expMultiDAF}) {
    if (!m->created) continue;
    const multiSFS* reference = nullptr;
    // The reference is the first observed multidimensional spectrum of the same kind, or none when
    // there is none.
    if (observed && !observed->multi(m->isMAF).empty()) reference = &observed->multi(m->isMAF)[0];
    m->setSFSRelativeValuesAndComputeMinSFS(reference);
  }
}

namespace {

void writeHeader(std::ostream& out, std::size_t numMAF, std::size_t numDAF) {
  // Columns are numbered from 1; for example, two MAF and one DAF observations give MAFLHood_1,
  // MAFLHood_2 and DAFLHood_1.
  for (std::size_t k = 1; k <= numMAF; ++k) out << "\tMAFLHood_" << k;
  for (std::size_t k = 1; k <= numDAF; ++k) out << "\tDAFLHood_" << k;
}

// Scores every observation of one kind against `score`, writing each value.
template <class Obs, class Score>
double writeColumn(std::ostream& out, const std::vector<Obs>& list, const char* kind,
                   const Score& score, double last, bool consoleOutput) {
  for (const Obs& o : list) {
    // Each observation overwrites last, so the value returned is the last scored one, or the
    // incoming value when the list is empty.
    last = score(o);
    out << "\t" << sfsFixed(last, 5);
    if (consoleOutput) std::cout << "New " << kind << " logLHood: " << last << std::endl;
  }
  return last;
}

}  // namespace

double TExpectedSFS::computeLHoodsFromAFS(std::ostream& out, const TObsAFS& obs, bool headerOnly) {
  if (headerOnly) {
    writeHeader(out, obs.obsMAF.size(), obs.obsDAF.size());
    return 0;
  }
  double last = 0;
  // MAF columns come before DAF, as in the header. The result is the last DAF value, else the last
  // MAF value, else 0.
  last = writeColumn(
      out, obs.obsMAF, "MAF",
      [&](const AFS& o) { return expMAF.computeTotLogLHood(o, switches.includeMonoSites); }, last,
      switches.consoleOutput);
  last = writeColumn(
      out, obs.obsDAF, "DAF",
      [&](const AFS& o) { return expDAF.computeTotLogLHood(o, switches.includeMonoSites); }, last,
      switches.consoleOutput);
  return last;
}

double TExpectedSFS::computeLHoodsFromMultiSFS(std::ostream& out, const TObsAFS& obs,
                                               bool headerOnly) {
  if (headerOnly) {
    writeHeader(out, obs.obsMultiMAF.size(), obs.obsMultiDAF.size());
    return 0;
  }
  double last = 0;
  // The same order and return rule hold here, with the multidimensional likelihood as the score.
  last = writeColumn(
      out, obs.obsMultiMAF, "MAF",
      [&](const multiSFS& o) { return expMultiMAF.computeLhood(o, switches.includeMonoSites); },
      last, switches.consoleOutput);
  last = writeColumn(
      out, obs.obsMultiDAF, "DAF",
      [&](const multiSFS& o) { return expMultiDAF.computeLhood(o, switches.includeMonoSites); },
      last, switches.consoleOutput);
  return last;
}

bool TExpectedSFS::outputExpectedSFS(const std::string& dir, const std::string& genericName,
                                     int definition, int numDefinitions, bool printHeader,
                                     bool isObs, int numObs, bool zeroMonoClass,
                                     bool oneSpectrumPerFile, bool append, bool dadi, double lhood,
                                     int numMultiMut, const TDemeCollection& c) const {
  TFsFileJob fs;
  fs.dir = dir;
  fs.prefix = genericName;
  fs.definition = definition;
  fs.numDefinitions = numDefinitions;
  fs.isObs = isObs;
  // No fs files are written alongside dadi output.
  const bool withFs = switches.fsFiles && !dadi;
  bool written = true;
  for (bool isMAF : {true, false}) {
    const multiSFS& m = isMAF ? expMultiMAF : expMultiDAF;
    if (m.created) {
      // The print call is on the left of &&, so every file is attempted even after an earlier
      // failure, and written stays false once any write fails.
      written = m.printSFS(dir, genericName, definition, numDefinitions, printHeader, isObs, numObs,
                           oneSpectrumPerFile, append, numMultiMut, lhood, dadi) &&
                written;
      if (withFs) written = writeFsFiles(nullptr, &m, c, fs, false, false) && written;
      // When a multidimensional spectrum of this kind exists, it replaces the per-pool and
      // pairwise files of that kind.
      continue;
    }
    const AFS& a = isMAF ? expMAF : expDAF;
    if (!a.arraysCreated) continue;
    // Per-population files are written only for a single pool, while pairwise files are always
    // attempted.
    if (a.numPools() == 1)
      written =
          a.printAllPopAFS(dir, genericName, definition, numDefinitions, printHeader, isObs, numObs,
                           zeroMonoClass, oneSpectrumPerFile, append, numMultiMut, lhood, c) &&
          written;
    written = a.printAllPairwiseAFS(dir, genericName, definition, numDefinitions, printHeader,
                                    isObs, numObs, zeroMonoClass, oneSpectrumPerFile, append,
                                    numMultiMut, lhood, c) &&
              written;
    // The single-pool flag goes along, as for the per-population files above.
    if (withFs) written = writeFsFiles(&a, nullptr, c, fs, a.numPools() == 1, true) && written;
  }
  return written;
}
