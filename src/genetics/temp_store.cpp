// The polymorphic-site store of very large data sets: the sampled genes' states
// written as text to one temporary file per gene, batch by batch, then gathered in
// the main data's directory in chromosome order.
#include "genetics/temp_store.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "foundation/output_file.h"
#include "foundation/utilities.h"
#include "genetics/locus_rows.h"
#include "genetics/locus_store.h"
#include "genetics/mutation_placer.h"
#include "genetics/site_text.h"
#include "genetics/temp_file_names.h"

namespace {

void reportUnreadable(const std::string& path) {
#pragma omp critical
  std::cerr << "Unable to read file " << path << std::endl;
}

std::ios::openmode fileMode(bool truncate) {
  // The first write of a file truncates it; every later write appends.
  return std::ios::binary | (truncate ? std::ios::trunc : std::ios::app);
}

// Gene g's states of locus matrix m (chromosome c) as text.
void appendMatrixStates(std::string& text, const TLocusAsShortIntArray& m, int g,
                        const MY_TArrayAsVector<TPolymSiteInfo>& list, bool dnaAsDigits) {
  const TGeneRow row = geneRow(&m, g);
  // Only the columns present in both the matrix and the site list are written.
  const int n = std::min(m.numLociInRow, list.GetItemsInContainer());
  TSiteText site(dnaAsDigits);
  for (int k = 0; k < n; ++k) site.site(text, list[k], geneState(row, k));
}

// Appends the deme's locus matrices (chromosomes firstChrom, firstChrom + 1, ...) to
// the file of each of its genes, one chromosome at a time so the text stays small.
bool writeMatrices(const TLocusStore& store, int d, const std::string& dir, int batchIndex,
                   bool truncate, bool dnaAsDigits) {
  // Every gene's file is tried even after a failure; the result is false when any file failed to
  // close.
  bool written = true;
  const int sampleSize = store.collection.demes[static_cast<std::size_t>(d)].sampleSize;
  const TLocusList& loci = store.loci[static_cast<std::size_t>(d)];
  const int demeNumber = d + 1;
  std::string text;
  for (int g = 0; g < sampleSize; ++g) {
    const std::string path = tempFileName(dir, batchIndex, demeNumber, g + 1);
    std::ofstream file(path, fileMode(truncate));
    // Writing stops once the stream fails, and a null matrix adds no text for its chromosome.
    for (int i = 0; file && i < loci.GetItemsInContainer(); ++i) {
      text.clear();
      if (const TLocusAsShortIntArray* m = loci[i])
        appendMatrixStates(text, *m, g, store.sites(store.storeFirstChrom + i), dnaAsDigits);
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // closeOutputFile comes first in the expression so that each file is closed even after an
    // earlier failure.
    written = closeOutputFile(file, path) && written;
  }
  return written;
}

}  // namespace

void TTempFileStore::start(const std::string& directory, int batch) {
  workingDirectory = directory;
  batchIndex = batch;
  usesTempFiles = false;
  tempStoreFailed = false;
  flushCount = 0;
}

void TTempFileStore::writeAndFormatPolymLoci(const TNode& n, std::string& text, int64_t firstColumn,
                                             int count) const {
  const MY_TArrayAsVector<TPolymSiteInfo>& list = *placer.curPolSitesInfo;
  TSiteText site(switches.OUTPUT_DNA_AS_SNP);
  for (int k = 0; k < count; ++k) {
    // Column k held in memory stands for site firstColumn + k of the list.
    const int state = placer.polymSites.stateOr0(n.nodeIndex, k);
    site.site(text, list[static_cast<int>(firstColumn + k)], state);
  }
}

void TTempFileStore::writePolymLociToTempFiles() {
  const TTree& tree = collection.tree;
  // The first flush of a simulation creates the directory and writes the finished chromosomes
  // first.
  const bool fresh = !usesTempFiles;
  if (fresh) makeDir(tempFileDirectory(workingDirectory, batchIndex).c_str());
  // Set before writing, so that a failure half way still removes what was written.
  usesTempFiles = true;
  // The columns already flushed come before this flush: with numPolSitesToKeepInMemory 1000 and
  // flushCount 2, this flush starts at site 2000.
  const int64_t firstColumn = static_cast<int64_t>(switches.numPolSitesToKeepInMemory) * flushCount;
  // Without a root there are no states to write, and a first flush writes only the matrices.
  const int count = tree.root != nullptr ? placer.polymSites.numColumns() : 0;
  std::string text;
  for (std::size_t d = 0; d < collection.demes.size(); ++d) {
    const TDeme& deme = collection.demes[d];
    if (deme.sampleSize <= 0) continue;
    const int demeNumber = static_cast<int>(d) + 1;
    // The matrices are written with truncation before this flush's states, so each file holds the
    // earlier chromosomes ahead of the current one.
    if (fresh && !writeMatrices(locusStore, static_cast<int>(d), workingDirectory, batchIndex, true,
                                switches.OUTPUT_DNA_AS_SNP))
      tempStoreFailed = true;
    // Genes are bounded by both the sample size and the sampled nodes actually held.
    for (int g = 0; g < deme.sampleSize && g < deme.sampledNodes.size(); ++g) {
      text.clear();
      writeAndFormatPolymLoci(*deme.sampledNodes[g], text, firstColumn, count);
      const std::string path = tempFileName(workingDirectory, batchIndex, demeNumber, g + 1);
      std::ofstream file(path, fileMode(false));
      file.write(text.data(), static_cast<std::streamsize>(text.size()));
      if (!closeOutputFile(file, path)) tempStoreFailed = true;
    }
    // The matrices are freed only after the first flush, once their text is in the files.
    if (fresh) locusStore.loci[d].FlushFast();
  }
  ++flushCount;
}

void TTempFileStore::removeTempFiles() {
  const std::vector<TDeme>& demes = collection.demes;
  const std::string dir = tempFileDirectory(workingDirectory, batchIndex);
  // The return values of remove and rmdir are ignored; rmdir only succeeds once the directory is
  // empty.
  for (std::size_t d = 0; d < demes.size(); ++d)
    for (int g = 0; g < demes[d].sampleSize; ++g)
      std::remove(
          tempFileName(workingDirectory, batchIndex, static_cast<int>(d) + 1, g + 1).c_str());
  ::rmdir(dir.c_str());
  usesTempFiles = false;
}

void TTempFileStore::appendBatchToTempFiles(TTempFileStore& batch) {
  const std::vector<TDeme>& demes = collection.demes;
  // Nothing has been merged yet, so this merge creates the directory and truncates the files.
  const bool fresh = flushCount == 0;
  // A batch with the main store's batch index already writes to these same files, so nothing is
  // copied.
  const bool sameFiles = batch.batchIndex == batchIndex;
  if (fresh) makeDir(tempFileDirectory(workingDirectory, batchIndex).c_str());
  if (batch.usesTempFiles && !sameFiles) {
    for (std::size_t d = 0; d < demes.size(); ++d) {
      for (int g = 0; g < demes[d].sampleSize; ++g) {
        const int demeNumber = static_cast<int>(d) + 1;
        const std::string from =
            tempFileName(workingDirectory, batch.batchIndex, demeNumber, g + 1);
        const std::string path = tempFileName(workingDirectory, batchIndex, demeNumber, g + 1);
        std::ifstream in(from, std::ios::binary);
        // An unreadable source is reported, and the target is still opened, which truncates it on
        // a first merge.
        if (!in) reportUnreadable(from);
        std::ofstream out(path, fileMode(fresh));
        // An empty file copies nothing, which the stream would report as a failure.
        if (in && in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
        if (!in || !closeOutputFile(out, path)) tempStoreFailed = true;
      }
    }
    // The batch's files and directory are deleted once they have been copied.
    batch.removeTempFiles();
  } else if (!batch.usesTempFiles) {
    for (std::size_t d = 0; d < demes.size(); ++d) {
      if (demes[d].sampleSize <= 0) continue;
      if (!writeMatrices(batch.locusStore, static_cast<int>(d), workingDirectory, batchIndex, fresh,
                         switches.OUTPUT_DNA_AS_SNP))
        tempStoreFailed = true;
      batch.locusStore.loci[d].FlushFast();
    }
  }
  // A failure in the batch also marks the merged data as failed.
  if (batch.tempStoreFailed) tempStoreFailed = true;
  usesTempFiles = true;
  // The count rises by at least one, so dataInTempFiles() holds and the next merge appends instead
  // of truncating.
  flushCount += std::max(batch.flushCount, 1);
}
