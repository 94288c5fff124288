// The conversion of orvenna-sfs --from-fs: an .fs spectrum (of one or more populations,
// folded or not) into the observed spectrum files of the estimation.
#pragma once

#include <string>
#include <vector>

#include "sfs/fs_file.h"
#include "vcf/sfs_options.h"

// Which dimension of the file each deme index takes: the file's order, or that of
// --pops (every population of the file once, by the names of its header, or "pop<k>"
// when it has none).  False with `error` when --pops names another set.
bool fsDemeOrder(const TFsSpectrum& fs, const std::vector<std::string>& pops,
                 std::vector<int>& dimensionOfDeme, std::string& error);

// Runs the conversion the options describe (options.fsFile); the summary (deme mapping,
// files written) goes to standard output unless quiet, warnings (masked entries that held
// sites, or that the usual mask does not hide, taken as zero) and errors to the error
// stream.  Returns the exit status: 0, or 1 after a message
// naming the file (and line) at fault, no spectrum file being left behind.
int convertFsToSpectra(const TSfsOptions& options);
