// The MRCA report of --recordMRCA: for every chromosome (or segment) simulated, the
// time and deme of the most recent common ancestor and the number of mutations.
#pragma once

#include <fstream>
#include <string>

class TBatchData;
class TSimSettings;

// The report stream, opened once per run by openMRCAReport.
inline std::ofstream mrcas;
inline bool mrcaStreamInitialized = false;

// Opens workingDirectory + genericName + "_mrca.txt" and writes its header, unless
// the run's report is open already.
void openMRCAReport(const TSimSettings& s);
// Appends the line of chromosome c, simulated without recombination on c's genealogy.
void appendNoRecMRCALine(std::string& text, const TBatchData& data, int chrom);
// Writes the kept lines of a batch to the report and empties them.
void writeBatchMRCALines(TBatchData& batch);
// Ends the report with a line end and closes it (end of the run).
void closeMRCAReport();
