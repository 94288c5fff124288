// The MRCA report: its header, the lines kept by each batch and written at its merge,
// and its closing at the end of the run.
#include "genetics/mrca_report.h"

#include "foundation/output_file.h"
#include "genetics/batch_reports.h"
#include "model/sim_settings.h"

// Only the first caller, chosen inside the critical section, builds the file name, truncates the
// file and writes the header. Later parameter sets just return the shared failure flag, and the
// flush check runs once, outside the lock.
bool TMRCAReport::open(const TSimSettings& s) {
  bool first = false;
#pragma omp critical
  {
    if (!opened) {
      first = true;
      opened = true;
      fileName = s.workingDirectory.c_str();
      fileName += s.genericName.c_str();
      fileName += "_mrca.txt";
      stream.open(fileName, std::ios::trunc);
      // The header's column names depend on whether the first total recombination rate is
      // non-zero; an empty rate list counts as non-recombining.
      const bool recombining = !s.totRecRate.empty() && s.totRecRate[0] != 0;
      stream << "==================================================================\n"
             << "orvenna started on " << s.switches.strTime << "\n\n"
             << "TMRCAs per non-recombining segment\n"
             << (recombining ? "Beg_segment\tEnd_segment" : "Locus\tSegment_length")
             << "\tData_Type\tTime_(gen)\tdeme\tNum_Mutations\n";
    }
  }
  if (first && !flushOutputFile(stream, fileName)) failed = true;
  return !failed;
}

bool TMRCAReport::writeBatchLines(TBatchReports& batch) {
  if (batch.mrcaText.empty()) return !failed;
  bool lost = false;
#pragma omp critical
  {
    stream << batch.mrcaText;
    // `lost` is set only by the first failed write, so flushOutputFile runs once per report.
    lost = !failed && !stream.good();
    failed = failed || lost;
  }
  // Cleared on failure too, so a batch's lines are never written twice.
  batch.mrcaText.clear();
  if (lost) flushOutputFile(stream, fileName);  // names the file
  return !failed;
}

bool TMRCAReport::close() {
  bool closing = false;
#pragma omp critical
  {
    closing = opened && stream.is_open();
    if (closing) stream << std::endl;
  }
  // Never opened, or already closed: the destructor after an explicit close() does nothing.
  if (!closing) return !failed;
  // After a failed write, the file is closed without another message.
  if (failed) {
    stream.close();
    return false;
  }
  failed = !closeOutputFile(stream, fileName);
  return !failed;
}
