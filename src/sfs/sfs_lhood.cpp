#include "sfs/sfs_lhood.h"

#include <ostream>

#include "model/sim_settings.h"
#include "sfs/obs_afs.h"
#include "sfs/sfs_format.h"

double computeMaxObsLhood(const TObsAFS& obs) {
  for (bool isMAF : {true, false}) {
    const std::vector<multiSFS>& multi = obs.multi(isMAF);
    if (!multi.empty()) {
      multiSFS best = multi[0];
      best.setExpJointAFStoObs(multi[0]);
      return best.computeLhood(multi[0]);
    }
    const std::vector<AFS>& list = obs.afs(isMAF);
    if (!list.empty()) {
      AFS best = list[0];
      best.setExpJointAFStoObs();
      best.isMAF = isMAF;
      return best.computeTotLogLHood(list[0]);
    }
  }
  return 0;
}

void writeLhoodToFile(std::ostream& out, bool header, double value) {
  if (!header) {
    out << "\t" << sfsFixed(value, 5);
    return;
  }
  if (TSimSettings::compMAF) out << "\tMAFLHood";
  if (TSimSettings::compDAF) out << "\tDAFLHood";
}
