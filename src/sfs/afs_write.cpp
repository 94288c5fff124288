// Writers of per-pool, pairwise and pooled spectra, in the program's own layout and in
// the dadi-like one-line layout.
#include <fstream>
#include <ostream>

#include "foundation/output_file.h"
#include "sfs/afs.h"
#include "sfs/sfs_file_names.h"
#include "sfs/sfs_format.h"
#include "sfs/sfs_pools.h"

namespace {

std::ofstream openSpectrumFile(const std::string& name, bool append) {
  return std::ofstream(name, append ? std::ios::app : std::ios::trunc);
}

// "N observations" (or "1 observation" for one spectrum per file), with the
// likelihood when it is positive.
void writeObservationHeader(std::ostream& out, bool oneSpectrumPerFile, int numObs, double lhood) {
  if (oneSpectrumPerFile)
    out << "1 observation";
  else
    out << numObs << " observations";
  if (lhood > 0) out << " (lhood = " << sfsFixed(lhood, 10) << ")";
  out << "\n";
}

void endLabels(std::ostream& out, int numMultiMut) {
  if (numMultiMut > 0)
    out << "\t(" << numMultiMut << " sites with multiple mutations were discarded)\n";
  else
    out << "\n";
}

}  // namespace

void AFS::printJointAFS(std::ostream& out, int row, int col, int numMultiMut, bool printHeader,
                        bool isObs, bool zeroMonoClass) const {
  const TSFSTable& t = (*this)(row, col);
  const int hi = row > col ? row : col, lo = row > col ? col : row;
  auto value = [&](int k) {
    return k == 0 && zeroMonoClass && !isObs ? std::string("0") : sfsValue(t[k], isObs);
  };
  if (hi == lo) {
    if (printHeader) {
      for (int k = 0; k < t.rows; ++k) out << "d" << hi << "_" << k << "\t";
      endLabels(out, numMultiMut);
    }
    for (int k = 0; k < t.rows; ++k) out << value(k) << "\t";
    out << "\n";
    return;
  }
  if (printHeader) {
    for (int k = 0; k < t.cols; ++k) out << "\td" << lo << "_" << k;
    endLabels(out, numMultiMut);
  }
  for (int r = 0; r < t.rows; ++r) {
    out << "d" << hi << "_" << r;
    for (int c = 0; c < t.cols; ++c) out << "\t" << value(r * t.cols + c);
    out << "\n";
  }
}

bool AFS::printAllPopAFS(const std::string& dir, const std::string& prefix, int definition,
                         int numDefinitions, bool printHeader, bool isObs, int numObs,
                         bool zeroMonoClass, bool oneSpectrumPerFile, bool append, int numMultiMut,
                         double lhood, const TDemeCollection& c) const {
  const AFS* spectra = this;
  AFS folded(*switches);
  if (switches->foldedSFS) {
    folded = *this;
    folded.fold1POPAFS();
    // Observed counts are written as counted; only expected values are conditioned.
    if (numPools() > 1 && !isObs) folded.rescaleSFSForPolymorphicSitesWithFoldedSFS(true);
    spectra = &folded;
  }
  const bool minor = isMAF || switches->foldedSFS;
  const std::vector<int> fileIndex = sfsFileIndices(c);
  bool written = true;
  for (int i = 0; i < numPools(); ++i) {
    if (poolSize(i) <= 0) continue;
    std::string tag, index;
    if (isPooled) {
      tag = minor ? "_MAFpooled" : "_DAFpooled";
    } else {
      tag = switches->foldedSFS ? "_MAFpop" : popFileTag;
      index = sfsIndex(
          i < static_cast<int>(fileIndex.size()) ? fileIndex[static_cast<std::size_t>(i)] : i);
    }
    const std::string name = sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, tag,
                                            index, isObs ? ".obs" : ".txt");
    std::ofstream out = openSpectrumFile(name, append);
    if (oneSpectrumPerFile || (isObs && printHeader))
      writeObservationHeader(out, oneSpectrumPerFile, numObs, lhood);
    spectra->printJointAFS(out, i, i, numMultiMut, printHeader || oneSpectrumPerFile, isObs,
                           zeroMonoClass);
    written = closeOutputFile(out, name) && written;
  }
  return written;
}

bool AFS::printAllPairwiseAFS(const std::string& dir, const std::string& prefix, int definition,
                              int numDefinitions, bool printHeader, bool isObs, int numObs,
                              bool zeroMonoClass, bool oneSpectrumPerFile, bool append,
                              int numMultiMut, double lhood, const TDemeCollection& c) const {
  const AFS* spectra = this;
  AFS folded(*switches);
  if (switches->foldedSFS) {
    folded = *this;
    folded.fold2POPAFS();
    spectra = &folded;
  }
  const std::string tag = switches->foldedSFS ? "_jointMAFpop" : jointFileTag;
  const std::vector<int> fileIndex = sfsFileIndices(c);
  auto fileIndexOf = [&](int p) {
    return p < static_cast<int>(fileIndex.size()) ? fileIndex[static_cast<std::size_t>(p)] : p;
  };
  bool written = true;
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      if (poolSize(i) <= 0 || poolSize(j) <= 0) continue;
      const std::string name =
          sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, tag,
                         sfsIndex(fileIndexOf(i), fileIndexOf(j)), isObs ? ".obs" : ".txt", !isObs);
      std::ofstream out = openSpectrumFile(name, append);
      if (oneSpectrumPerFile || (isObs && printHeader))
        writeObservationHeader(out, oneSpectrumPerFile, numObs, lhood);
      spectra->printJointAFS(out, i, j, numMultiMut, printHeader || oneSpectrumPerFile, isObs,
                             zeroMonoClass);
      written = closeOutputFile(out, name) && written;
    }
  return written;
}

void AFS::printJointAFS4dadi(std::ostream& out, int row, int col, bool isObs) const {
  const TSFSTable& t = (*this)(row, col);
  auto value = [&](int k) { return isObs ? sfsFixed(t[k], 0) : sfsExpValue(t[k]); };
  out << "nan";
  if (row == col) {
    out << "\t";
    const int n = t.rows - 1;
    for (int k = 1; k <= n; ++k) {
      if (!isMAF && k == n)
        out << "nan";
      else
        out << value(k) << "\t";
    }
  } else {
    for (int k = 1; k + 1 < t.size(); ++k) out << "\t" << value(k);
    out << "\tnan";
  }
  out << "\n";
}

bool AFS::printAllPopAFS4dadi(const std::string& dir, const std::string& prefix, bool isObs,
                              bool printExpected, bool append) const {
  bool written = true;
  for (int i = 0; i < numPools(); ++i) {
    if (poolSize(i) <= 0) continue;
    const std::string name = sfsOutFileName(*switches, dir, prefix, 0, 1, popFileTag,
                                            sfsIndex(i) + "_dadi", isObs ? ".obsSFS" : ".txtSFS");
    std::ofstream out = openSpectrumFile(name, append);
    if (isObs || printExpected) printJointAFS4dadi(out, i, i, isObs);
    written = closeOutputFile(out, name) && written;
  }
  return written;
}

bool AFS::printAllPairwiseAFS4dadi(const std::string& dir, const std::string& prefix, bool isObs,
                                   bool printExpected, bool append) const {
  bool written = true;
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      if (poolSize(i) <= 0 || poolSize(j) <= 0) continue;
      const std::string name =
          sfsOutFileName(*switches, dir, prefix, 0, 1, jointFileTag, sfsIndex(i, j) + "_dadi",
                         isObs ? ".obsSFS" : ".txtSFS");
      std::ofstream out = openSpectrumFile(name, append);
      if (isObs || printExpected) printJointAFS4dadi(out, i, j, isObs);
      written = closeOutputFile(out, name) && written;
    }
  return written;
}
