// The MRCA report of --recordMRCA: for every chromosome (or segment) simulated, the
// time and deme of the most recent common ancestor and the number of mutations.
#pragma once

#include <fstream>
#include <string>

class TBatchReports;
class TSimSettings;

// The report file of one run: the driver owns one per run and hands it to the data
// simulator of every parameter set, which share it.
class TMRCAReport {
 public:
  TMRCAReport() = default;
  TMRCAReport(const TMRCAReport&) = delete;
  TMRCAReport& operator=(const TMRCAReport&) = delete;
  ~TMRCAReport() { close(); }

  // Opens workingDirectory + genericName + "_mrca.txt" and writes its header, the
  // first time only: the later parameter sets of the run append to the same report.
  // False when the report cannot be opened or written (message written).
  bool open(const TSimSettings& s);
  // Writes the kept lines of a batch to the report and empties them; false when the
  // report cannot be written (message written once).
  bool writeBatchLines(TBatchReports& batch);
  // Ends the report with a line end and closes it (end of the run); false when some
  // part of it could not be written.  Nothing to do when it was never opened or is
  // closed already.
  bool close();

  std::ofstream stream;
  std::string fileName;
  bool opened = false;  // open() has run: the header is written
  bool failed = false;  // a write did not reach the file (reported)
};
