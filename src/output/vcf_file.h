// The simulated DNA of one simulation as a VCF file (--vcf), written while the batches
// run: one record per polymorphic DNA site, one sample column per gene (haploid) or per
// individual (diploid, -g).
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "genetics/chrom_sink.h"

class TDemeCollection;
class TSimSettings;
struct TRunSwitches;

// Header (a contig per chromosome, the AA and GT fields, the sample columns "deme<d>_<i>",
// d the deme index and i counted from 1 within the deme) and records: CHROM the
// chromosome number (1-based), POS the site position + 1, REF the ancestral base, ALT the
// derived bases present in the sample (in the order of their states; "." when none),
// INFO AA the ancestral base, and phased genotypes.  At most maxNumSNPs sites (-s) when
// that is not 0, as the spectra count them.
//
// Each batch formats a chromosome's records as it finishes it, from the node states it
// still holds; the records go to the file in chromosome order: those of a chromosome
// finished before all earlier ones are written wait in a file of their batch beside the
// VCF ("<name>.part<batch>", removed with the VCF's closing), and are copied once the
// earlier ones are written.  The file is therefore the same whatever the number of
// threads and batches, and memory holds one chromosome's records per thread at most.
class TVcfStream final : public TChromSink {
 public:
  TVcfStream() = default;
  TVcfStream(const TVcfStream&) = delete;
  TVcfStream& operator=(const TVcfStream&) = delete;

  // Starts the file `name` of a simulation of the chromosomes of `settings`, whose
  // samples are the demes of `main`, and writes its header.  A file that cannot be
  // opened fails when it is closed, as one that cannot be written.
  void open(const std::string& name, const TDemeCollection& main, const TSimSettings& settings,
            bool genotypic);
  // A file was started and neither closed nor discarded since.
  bool active() const { return started; }
  void chromosomeFinished(const TBatchData& data, int chrom) override;
  // Closes the complete file; false, with a message, when it could not be written or
  // some chromosome's data went to temporary files (dataInTempFiles: the writer needs the
  // node states in memory), and the file is then removed.
  bool close(bool dataInTempFiles);
  // Closes and removes the file of a simulation that did not complete.
  void discard();

 private:
  // The records of one chromosome, as text.
  struct TChromRecords {
    std::string text;
    int64_t count = 0;
  };
  // The records of the chromosomes of one batch that wait, one after the other.
  struct TWaitFile {
    std::string path;
    std::ofstream out;
    int64_t size = 0;  // bytes written
  };
  // Where the records of a waiting chromosome lie.
  struct TWaiting {
    int batch = 0;
    int64_t offset = 0;
    int64_t size = 0;
    int64_t count = 0;
  };
  // The following functions are called with the lock held.
  // Appends the records of a chromosome that must wait to its batch's file.
  void makeWait(int batch, int chrom, const TChromRecords& records);
  // Writes the records of the chromosomes that waited for the ones just written.
  void writeWaiting();
  // Writes the records to the file, up to maxNumSNPs in all.
  void writeRecords(const TChromRecords& records);
  // Closes and removes the files of the waiting records; false, with a message, when
  // one of them could not be written.
  bool removeWaitFiles();

  std::mutex lock;  // held while the file and the queue change
  std::ofstream out;
  std::string fileName;
  const TRunSwitches* switches = nullptr;  // the run's, for -s and -k
  bool genotypic = false;
  bool started = false;
  bool inTempFiles = false;            // some chromosome's states went to temporary files
  int nextChrom = 0;                   // the chromosome whose records go to the file next
  int64_t numWritten = 0;              // records written, against maxNumSNPs
  std::map<int, TWaiting> waiting;     // finished before an earlier chromosome
  std::map<int, TWaitFile> waitFiles;  // by batch
  TChromRecords readBack;              // a waiting chromosome's records, read back
};
