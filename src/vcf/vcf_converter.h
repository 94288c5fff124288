// The conversion of orvenna-sfs: a VCF/BCF and a population map into the observed
// spectrum files of the estimation, with a summary of the sites kept and skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcf/sfs_options.h"

// Why a record of the VCF counts in no spectrum.
enum class TSkipReason { notCallable, filtered, indel, multiAllelic, missingGenotypes, count };

// What a conversion saw, for the summary and the tests.
struct TConversionSummary {
  int64_t recordsRead = 0;
  int64_t sitesKept = 0;          // in the spectra (polarised or not)
  int64_t sitesUnpolarised = 0;   // kept, ancestral allele unknown: minor-allele spectra alone
  int64_t monomorphicInData = 0;  // kept sites with one allele in the sample
  int64_t recordsOnCallableChromosomes = 0;  // records of a chromosome of --callable
  int64_t skipped[static_cast<int>(TSkipReason::count)] = {};
  double monomorphicSites = 0;  // the all-zero entry (given or counted)
  // Per projected deme: sites kept, and those of them that had missing copies there.
  std::vector<int64_t> projectedKept, projectedWithMissing;
  std::vector<std::string> filesWritten;
};

// Runs the conversion the options describe; the summary goes to standard output
// (unless quiet), warnings and errors to the error stream, and a progress line to the
// error stream when it is a terminal.  Returns the exit status: 0, or 1 after a message
// naming the file (and line or record) at fault, no spectrum file being left behind.
int convertVcfToSpectra(const TSfsOptions& options, TConversionSummary* summary = nullptr);

// The whole content of a file (read as bytes); false when it cannot be opened.
bool readWholeFile(const std::string& name, std::string& text);
