// Writers of per-pool, pairwise and pooled spectra, in the program's own layout and in
// the dadi-like one-line layout.
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>

#include "foundation/output_file.h"
#include "sfs/afs.h"
#include "sfs/sfs_file_names.h"
#include "sfs/sfs_format.h"
#include "sfs/sfs_pools.h"

namespace {

std::ofstream openSpectrumFile(const std::string& name, bool append) {
  // The file is truncated unless append is set.
  return std::ofstream(name, append ? std::ios::app : std::ios::trunc);
}

void appendNumber(std::string& text, long long n) {
  // A long long needs at most 20 characters with its sign, so 24 is enough. to_chars writes no
  // terminator, so only the characters up to end.ptr are appended.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
  text.append(digits, end.ptr);
}

// A value as sfsValue writes it; whole non-negative counts without the formatter.
void appendValue(std::string& text, double x, bool isObs) {
  // Whole counts below 1e18 fit a long long and print as plain integers. signbit sends -0.0, which
  // passes the other tests, to sfsValue.
  if (isObs && x == std::floor(x) && x >= 0 && x < 1e18 && !std::signbit(x))
    appendNumber(text, static_cast<long long>(x));
  else
    text += sfsValue(x, isObs);
}

// "N observations" (or "1 observation" for one spectrum per file), with the
// likelihood when it is positive.
void appendObservationHeader(std::string& text, bool oneSpectrumPerFile, int numObs, double lhood) {
  if (oneSpectrumPerFile) {
    text += "1 observation";
  } else {
    appendNumber(text, numObs);
    text += " observations";
  }
  // The likelihood is shown only when positive.
  if (lhood > 0) text += " (lhood = " + sfsFixed(lhood, 10) + ")";
  text += '\n';
}

void appendEndLabels(std::string& text, int numMultiMut) {
  if (numMultiMut > 0) {
    text += "\t(";
    appendNumber(text, numMultiMut);
    text += " sites with multiple mutations were discarded)\n";
  } else {
    text += '\n';
  }
}

// "d<deme>_<count>"
void appendLabel(std::string& text, int deme, int count) {
  // Deme 2 with count 5 gives "d2_5".
  text += 'd';
  appendNumber(text, deme);
  text += '_';
  appendNumber(text, count);
}

// The tag of the file holding the joint spectra of every pair: "_jointDAFpairs" for
// the pair files' "_jointDAFpop".
std::string allPairsFileTag(const std::string& pairTag) {
  // A tag not ending in "pop" just gets "pairs" appended, as in "_jointMAFpop" becoming
  // "_jointMAFpairs".
  const std::string pop = "pop";
  const bool endsWithPop = pairTag.size() >= pop.size() &&
                           pairTag.compare(pairTag.size() - pop.size(), pop.size(), pop) == 0;
  return (endsWithPop ? pairTag.substr(0, pairTag.size() - pop.size()) : pairTag) + "pairs";
}

std::string baseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // With no slash the whole path is kept.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void AFS::printJointAFS(std::string& text, int row, int col, int numMultiMut, bool printHeader,
                        bool isObs, bool zeroMonoClass) const {
  const TSFSTable& t = (*this)(row, col);
  const int hi = row > col ? row : col, lo = row > col ? col : row;
  auto value = [&](int k) {
    // Only expected spectra have class 0 replaced; observed values are always written as stored.
    if (k == 0 && zeroMonoClass && !isObs)
      text += '0';
    else
      appendValue(text, t[k], isObs);
  };
  // A single pool gives an optional label line, one d<pool>_k per class, then one line of values,
  // each followed by a tab.
  if (hi == lo) {
    if (printHeader) {
      for (int k = 0; k < t.rows; ++k) {
        appendLabel(text, hi, k);
        text += '\t';
      }
      appendEndLabels(text, numMultiMut);
    }
    for (int k = 0; k < t.rows; ++k) {
      value(k);
      text += '\t';
    }
    text += '\n';
    return;
  }
  if (printHeader) {
    for (int k = 0; k < t.cols; ++k) {
      // Each column label is preceded by a tab, so labels sit over the value columns and not over
      // the row labels.
      text += '\t';
      appendLabel(text, lo, k);
    }
    appendEndLabels(text, numMultiMut);
  }
  for (int r = 0; r < t.rows; ++r) {
    // Rows belong to the higher-numbered pool and columns to the lower one.
    appendLabel(text, hi, r);
    for (int c = 0; c < t.cols; ++c) {
      text += '\t';
      // Cells are stored row by row, so cell (r, c) is entry r * cols + c.
      value(r * t.cols + c);
    }
    text += '\n';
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
  std::string text;
  for (int i = 0; i < numPools(); ++i) {
    if (poolSize(i) <= 0) continue;
    std::string tag, index;
    if (isPooled) {
      tag = minor ? "_MAFpooled" : "_DAFpooled";
    } else {
      tag = switches->foldedSFS ? "_MAFpop" : popFileTag;
      // A pool's file index comes from sfsFileIndices when it has one, else it is the pool number.
      index = sfsIndex(
          i < static_cast<int>(fileIndex.size()) ? fileIndex[static_cast<std::size_t>(i)] : i);
    }
    const std::string name = sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, tag,
                                            index, isObs ? ".obs" : ".txt");
    text.clear();
    // The observation line is written for one spectrum per file, or for observed spectra with
    // headers. The label line is written when either flag is set.
    if (oneSpectrumPerFile || (isObs && printHeader))
      appendObservationHeader(text, oneSpectrumPerFile, numObs, lhood);
    spectra->printJointAFS(text, i, i, numMultiMut, printHeader || oneSpectrumPerFile, isObs,
                           zeroMonoClass);
    // Calling the write before && means later pools are still written after a failure, while
    // written stays false.
    written = writeWholeOutputFile(name, text, append) && written;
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
  const std::string extension = isObs ? ".obs" : ".txt";
  // With --pairsInOneFile every pair is a block of one file: a line "//pair <i> <j>
  // <name of the pair's own file>", then what that file would have received.
  const bool oneFile = switches->pairsInOneFile;
  const std::string allPairsName =
      oneFile ? sfsOutFileName(*switches, dir, prefix, definition, numDefinitions,
                               allPairsFileTag(tag), "", extension, !isObs)
              : std::string();
  std::ofstream allPairs;
  bool allPairsOpened = false;  // at the first pair: a model without pairs writes no file
  bool written = true;
  std::string text;
  for (int i = 1; i < numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      if (poolSize(i) <= 0 || poolSize(j) <= 0) continue;
      const std::string name =
          sfsOutFileName(*switches, dir, prefix, definition, numDefinitions, tag,
                         sfsIndex(fileIndexOf(i), fileIndexOf(j)), extension, !isObs);
      text.clear();
      if (oneFile) {
        text += "//pair ";
        appendNumber(text, fileIndexOf(i));
        text += ' ';
        appendNumber(text, fileIndexOf(j));
        text += ' ';
        text += baseName(name);
        text += '\n';
      }
      if (oneSpectrumPerFile || (isObs && printHeader))
        appendObservationHeader(text, oneSpectrumPerFile, numObs, lhood);
      spectra->printJointAFS(text, i, j, numMultiMut, printHeader || oneSpectrumPerFile, isObs,
                             zeroMonoClass);
      if (!oneFile) {
        written = writeWholeOutputFile(name, text, append) && written;
        continue;
      }
      // The file is opened once, at the first pair with genes, and kept open for the later pairs.
      if (!allPairsOpened) allPairs = openSpectrumFile(allPairsName, append);
      allPairsOpened = true;
      allPairs << text;
    }
  // Only a file that was opened is closed, and a failed close also makes the result false.
  if (allPairsOpened) written = closeOutputFile(allPairs, allPairsName) && written;
  return written;
}

void AFS::printJointAFS4dadi(std::ostream& out, int row, int col, bool isObs) const {
  const TSFSTable& t = (*this)(row, col);
  // Observed values are written with no decimals; expected ones go through sfsExpValue.
  auto value = [&](int k) { return isObs ? sfsFixed(t[k], 0) : sfsExpValue(t[k]); };
  // Each line starts with "nan" for class 0. A pool ends with "nan" for class n unless isMAF; a
  // pair ends with "nan" for its last cell. For example, a non-MAF pool of three genes gives
  // "nan\tv1\tv2\tnan".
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
    // The file is opened and closed even when nothing is printed, so a non-appending call leaves
    // it empty.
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
      // Pairs are written only when both pools have genes, each to its own file.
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
