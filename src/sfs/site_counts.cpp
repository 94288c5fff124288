/*
 * Writes the site totals of one observation to the "_numPolymSites" .obs file, as a header line
 * and one tab-separated line of counts.
 */
#include "sfs/site_counts.h"

#include <fstream>

#include "foundation/output_file.h"
#include "sfs/sfs_file_names.h"

bool printNumMonoAndPolymSites(const TRunSwitches& switches, const std::string& dir,
                               const std::string& prefix, bool printHeader, int numObs,
                               bool oneSpectrumPerFile, bool append, const TSiteCounts& counts) {
  const std::string name =
      sfsOutFileName(switches, dir, prefix, 0, 1, "_numPolymSites", "", ".obs");
  // Appending keeps the lines of earlier observations; otherwise the file is emptied first.
  std::ofstream out(name, append ? std::ios::app : std::ios::trunc);
  // Per-file output always says one observation, and appended observations get no count, only the
  // column description.
  if (oneSpectrumPerFile)
    out << " 1 observation";
  else if (printHeader)
    out << numObs << " observations";
  out << " (tot num. simulated sites, num. polym. sites, num. sites with > 2 alleles, num. sites "
         "with fixed ancestral alleles, num. sites with no ancestral alleles, all on next line)\n";
  out << counts.totNumSites << "\t" << counts.numUsableSNPs << "\t" << counts.numMultiAllelicSites
      << "\t" << counts.numAllAncestralSites << "\t" << counts.numAllDerivedSites << "\n";
  return closeOutputFile(out, name);
}
