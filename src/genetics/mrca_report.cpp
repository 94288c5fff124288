// The MRCA report: its header, the lines kept by each batch and written at its merge,
// and its closing at the end of the run.
#include "genetics/mrca_report.h"

#include <sstream>

#include "genetics/batch_data.h"
#include "model/sim_settings.h"

void TMRCAReport::open(const TSimSettings& s) {
#pragma omp critical
  {
    if (!opened) {
      opened = true;
      std::string name = s.workingDirectory.c_str();
      name += s.genericName.c_str();
      name += "_mrca.txt";
      stream.open(name, std::ios::trunc);
      const bool recombining = !s.totRecRate.empty() && s.totRecRate[0] != 0;
      stream << "==================================================================\n"
             << "orvenna started on " << s.switches.strTime << "\n\n"
             << "TMRCAs per non-recombining segment\n"
             << (recombining ? "Beg_segment\tEnd_segment" : "Locus\tSegment_length")
             << "\tData_Type\tTime_(gen)\tdeme\tNum_Mutations\n";
    }
  }
}

void appendNoRecMRCALine(std::string& text, const TBatchData& data, int chrom) {
  const TDemeCollection& c = data.collection;
  if (c.tree.root == nullptr) return;
  // A fresh stream keeps the default floating format whatever other writers set.
  std::ostringstream line;
  line << chrom << "\t" << c.numSites << "\t"
       << "data unknown\t" << c.tree.root->time * TDemeCollection::CTTimeUnit << "\t"
       << c.tree.root->deme << "\t" << data.numMutsInSegment << "\n";
  text += line.str();
}

void TMRCAReport::writeBatchLines(TBatchData& batch) {
  if (batch.mrcaText.empty()) return;
#pragma omp critical
  stream << batch.mrcaText;
  batch.mrcaText.clear();
}

void TMRCAReport::close() {
#pragma omp critical
  {
    if (stream.is_open()) {
      stream << std::endl;
      stream.close();
    }
  }
}
