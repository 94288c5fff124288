/*
 * Builds .fs copies of the program's one-pool, pair and multidimensional spectra and writes them
 * beside the other spectrum files. fsOfPool, fsOfPair and fsOfMulti copy the values and set the
 * dimensions, population names and comment lines. They then apply the conventional mask with the
 * all-zero entry left in use. writeFsFiles chooses which of these to write, folding a copy of the
 * AFS first when the run folds spectra, and the pool and pair writers skip minor-allele spectra
 * that do not cover every sampled pool. Every writer keeps going after a failed file and reports
 * false if any failed.
 */
#include "sfs/fs_spectra.h"

#include <algorithm>

#include "coalescent/deme_collection.h"
#include "sfs/afs.h"
#include "sfs/multi_sfs.h"
#include "sfs/sfs_file_names.h"
#include "sfs/sfs_pools.h"

namespace {

// Pools beyond the table keep their own index: with fileIndex {2, 5}, pool 1 maps to 5 and pool 3
// to 3.
int fileIndexOf(const std::vector<int>& fileIndex, int pool) {
  return pool < static_cast<int>(fileIndex.size()) ? fileIndex[static_cast<std::size_t>(pool)]
                                                   : pool;
}

// A name from job.poolNames wins; otherwise, with fileIndex {2, 5}, pool 1 is "pop5".
std::string poolName(int pool, const TDemeCollection& c, const TFsFileJob& job) {
  if (pool < static_cast<int>(job.poolNames.size()))
    return job.poolNames[static_cast<std::size_t>(pool)];
  return "pop" + std::to_string(fileIndexOf(sfsFileIndices(c), pool));
}

// The population of a dimension: its name, what it is in the model, its gene copies.
std::string populationComment(int pool, int copies, const TDemeCollection& c,
                              const TFsFileJob& job) {
  // Explicit spectrum pools are described by pool number, demes by their file index.
  const std::string what = c.explicitSFSPools
                               ? "spectrum pool " + std::to_string(pool)
                               : "deme " + std::to_string(fileIndexOf(sfsFileIndices(c), pool));
  return "population \"" + poolName(pool, c, job) + "\": " + what + ", " + std::to_string(copies) +
         " gene copies";
}

// The usual mask, but for the all-zero entry: it holds the monomorphic sites (or their
// expected share), which the program's likelihood scores.
void setMask(TFsSpectrum& fs) {
  fs.setConventionalMask();
  fs.mask[0] = false;
}

TFsSpectrum startSpectrum(bool folded, const TFsFileJob& job) {
  TFsSpectrum fs;
  fs.folded = folded;
  // The first comment line tells the allele kind and whether the numbers are counts or
  // expectations.
  fs.comments.push_back(std::string(folded ? "minor-allele (folded)" : "derived-allele") +
                        " spectrum, " + (job.isObs ? "site counts" : "expected values"));
  return fs;
}

bool isMinor(const AFS& a) {
  // Minor-allele either because the AFS itself is one or because the run folds every spectrum.
  return a.isMAF || a.switches->foldedSFS;
}

int sampledPools(const AFS& a) {
  int n = 0;
  // Only pools with genes count, so an empty pool does not keep a spectrum from covering every
  // sampled pool.
  for (int i = 0; i < a.numPools(); ++i) n += a.poolSize(i) > 0 ? 1 : 0;
  return n;
}

bool writeOne(const TFsSpectrum& fs, const TRunSwitches& switches, const TFsFileJob& job,
              const std::string& tag, const std::string& index, bool commaAfterDef = false) {
  return writeFsFile(
      sfsOutFileName(switches, job.dir, job.prefix, job.definition, job.numDefinitions, tag,
                     index + job.observationSuffix, ".fs", commaAfterDef),
      fs);
}

bool writePoolFiles(const AFS& a, const TDemeCollection& c, const TFsFileJob& job) {
  // A minor-allele spectrum of one pool among several is no folded spectrum.
  if (isMinor(a) && !a.isPooled && sampledPools(a) > 1) return true;
  const std::vector<int> fileIndex = sfsFileIndices(c);
  bool written = true;
  // Because writeOne is called before && written is evaluated, a failed file does not stop the
  // later ones.
  for (int i = 0; i < a.numPools(); ++i) {
    if (a.poolSize(i) <= 0) continue;
    const TFsSpectrum fs = fsOfPool(a, i, c, job);
    // The pooled spectrum has a single file with no pool index in its name.
    if (a.isPooled)
      written =
          writeOne(fs, *a.switches, job, isMinor(a) ? "_MAFpooled" : "_DAFpooled", "") && written;
    else
      written = writeOne(fs, *a.switches, job, a.switches->foldedSFS ? "_MAFpop" : a.popFileTag,
                         sfsIndex(fileIndexOf(fileIndex, i))) &&
                written;
  }
  return written;
}

bool writePairFiles(const AFS& a, const TDemeCollection& c, const TFsFileJob& job) {
  // A minor-allele pair spectrum is written only when the pair can hold every sampled pool, that
  // is, with at most two of them.
  if (isMinor(a) && sampledPools(a) > 2) return true;
  const std::vector<int> fileIndex = sfsFileIndices(c);
  const std::string tag = a.switches->foldedSFS ? "_jointMAFpop" : a.jointFileTag;
  bool written = true;
  // Only pairs with i > j are visited, so each unordered pair is written once, named by the higher
  // pool's index first.
  for (int i = 1; i < a.numPools(); ++i)
    for (int j = 0; j < i; ++j) {
      if (a.poolSize(i) <= 0 || a.poolSize(j) <= 0) continue;
      written =
          writeOne(fsOfPair(a, i, j, c, job), *a.switches, job, tag,
                   sfsIndex(fileIndexOf(fileIndex, i), fileIndexOf(fileIndex, j)), !job.isObs) &&
          written;
    }
  return written;
}

}  // namespace

TFsSpectrum fsOfPool(const AFS& a, int i, const TDemeCollection& c, const TFsFileJob& job) {
  const TSFSTable& t = a.pop(i);
  TFsSpectrum fs = startSpectrum(isMinor(a), job);
  // One dimension of t.rows entries, rows - 1 being the pool's gene copies; the values are copied
  // unchanged.
  fs.dims = {t.rows};
  fs.values = t.v;
  if (a.isPooled) {
    fs.names = {"pooled"};
    fs.comments.push_back("population \"pooled\": every sampled gene, " +
                          std::to_string(t.rows - 1) + " gene copies");
  } else {
    fs.names = {poolName(i, c, job)};
    fs.comments.push_back(populationComment(i, t.rows - 1, c, job));
  }
  setMask(fs);
  return fs;
}

TFsSpectrum fsOfPair(const AFS& a, int i, int j, const TDemeCollection& c, const TFsFileJob& job) {
  const int hi = std::max(i, j), lo = std::min(i, j);
  const TSFSTable& t = a(hi, lo);  // rows: copies in hi, columns: copies in lo
  TFsSpectrum fs = startSpectrum(isMinor(a), job);
  fs.dims = {t.cols, t.rows};
  fs.values.resize(t.v.size());
  // The table indexes hi by row and lo by column, while the .fs layout puts lo first and hi
  // fastest. With 3 rows, t(2, 1) goes to 1 x 3 + 2 = 5.
  for (int r = 0; r < t.rows; ++r)
    for (int col = 0; col < t.cols; ++col)
      fs.values[static_cast<std::size_t>(col * t.rows + r)] = t(r, col);
  fs.names = {poolName(lo, c, job), poolName(hi, c, job)};
  fs.comments.push_back(populationComment(lo, t.cols - 1, c, job));
  fs.comments.push_back(populationComment(hi, t.rows - 1, c, job));
  setMask(fs);
  return fs;
}

TFsSpectrum fsOfMulti(const multiSFS& m, const TDemeCollection& c, const TFsFileJob& job) {
  TFsSpectrum fs = startSpectrum(m.isMAF, job);
  // multiSFS already stores the last pool fastest, so the flat values are copied in order.
  fs.values = m.sfs;
  // Expected values without singletons, as the spectrum's own file writes them.
  if (!job.isObs && m.switches->noSingleton)
    for (int x : m.findSingletonEntries()) fs.values[static_cast<std::size_t>(x)] = 0;
  for (std::size_t p = 0; p < m.sampSize.size(); ++p) {
    const int pool = static_cast<int>(p);
    // Each dimension is the pool's sample size plus one, in pool order, matching the flat layout
    // copied above.
    fs.dims.push_back(m.sampSize[p] + 1);
    fs.names.push_back(poolName(pool, c, job));
    fs.comments.push_back(populationComment(pool, m.sampSize[p], c, job));
  }
  setMask(fs);
  return fs;
}

bool writeFsFiles(const AFS* a, const multiSFS* m, const TDemeCollection& c, const TFsFileJob& job,
                  bool pools, bool pairs) {
  bool written = true;
  // The multidimensional file is written even when a is null.
  if (m) written = writeOne(fsOfMulti(*m, c, job), *m->switches, job, m->multiFileTag, "");
  if (!a) return written;
  // Folded runs write folded copies, as the other spectrum files do.
  const bool fold = a->switches->foldedSFS;
  if (pools && !fold) written = writePoolFiles(*a, c, job) && written;
  if (pools && fold) {
    // Folding is done on a copy, so the caller's spectrum is left unchanged.
    AFS folded = *a;
    folded.fold1POPAFS();
    // The extra rescaling is applied only to expected values with more than one pool.
    if (a->numPools() > 1 && !job.isObs) folded.rescaleSFSForPolymorphicSitesWithFoldedSFS(true);
    written = writePoolFiles(folded, c, job) && written;
  }
  if (pairs && !fold) written = writePairFiles(*a, c, job) && written;
  if (pairs && fold) {
    AFS folded = *a;
    folded.fold2POPAFS();
    written = writePairFiles(folded, c, job) && written;
  }
  return written;
}
