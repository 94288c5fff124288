/*
 * Computes the best likelihood the observed spectra allow and writes likelihood columns. A copy of
 * the first observation has its expected values set to the observed ones, and the observation is
 * scored against that copy. Multidimensional spectra of a kind are used before its per-pool and
 * pair spectra.
 */
#include "sfs/sfs_lhood.h"
#include "foundation/output_file.h"

#include <fstream>
#include <iostream>
#include <ostream>

#include "model/sim_settings.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_format.h"

double computeMaxObsLhood(const TObsAFS& obs, bool isMAF, bool includeMonoSites) {
  const std::vector<multiSFS>& multi = obs.multi(isMAF);
  if (!multi.empty()) {
    multiSFS best = multi[0];
    best.setExpJointAFStoObs(multi[0]);
    return best.computeLhood(multi[0], includeMonoSites);
  }
  const std::vector<AFS>& list = obs.afs(isMAF);
  if (list.empty()) return 0;
  AFS best = list[0];
  best.setExpJointAFStoObs(includeMonoSites);
  best.isMAF = isMAF;
  return best.computeTotLogLHood(list[0], includeMonoSites);
}

double computeMaxObsLhood(const TObsAFS& obs, bool includeMonoSites) {
  // MAF is tried first; the first kind holding any observation decides the result, and DAF is used
  // only without MAF observations.
  for (bool isMAF : {true, false})
    if (!obs.multi(isMAF).empty() || !obs.afs(isMAF).empty())
      return computeMaxObsLhood(obs, isMAF, includeMonoSites);
  return 0;
}

void writeLhoodToFile(std::ostream& out, const TRunSwitches& switches, bool header, double value) {
  if (!header) {
    out << "\t" << sfsFixed(value, 5);
    return;
  }
  if (switches.compMAF) out << "\tMAFLHood";
  if (switches.compDAF) out << "\tDAFLHood";
}

bool writeLhoodObsFile(const std::string& name, int numObs, const std::vector<double>* mafLhoods,
                       const std::vector<double>* dafLhoods) {
  std::ofstream out(name, std::ios::trunc);
  if (!out) {
    std::cerr << "Unable to open the likelihood file \"" << name << "\"" << std::endl;
    return false;
  }
  out << "NumCoalSims\tNumObs";
  for (const auto& [lhoods, tag] : {std::pair{mafLhoods, "MAFLHood_"}, {dafLhoods, "DAFLHood_"}})
    if (lhoods)
      for (int j = 1; j <= numObs; ++j) out << "\t" << tag << j;
  // The single data row starts with 1 under NumCoalSims, then the number of observations.
  out << "\n1\t" << numObs;
  for (const std::vector<double>* lhoods : {mafLhoods, dafLhoods})
    if (lhoods)
      for (int j = 0; j < numObs; ++j) {
        // An array shorter than numObs is padded with 0 so every header column gets a value.
        const double x = j < static_cast<int>(lhoods->size()) ? (*lhoods)[std::size_t(j)] : 0.0;
        out << "\t" << sfsFixed(x, 5);
      }
  out << "\n";
  return closeOutputFile(out, name);
}
