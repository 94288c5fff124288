/*
 * Holds relative copies of a simulated data set's spectra and scores later spectra against them.
 * set copies each minor- and derived-allele spectrum, pooled or multidimensional, and makes it
 * relative once; score then compares the observation's current spectrum of one kind with that
 * copy, so set must come first.
 */
#include "sfs/sim_sfs_reference.h"

#include "sfs/obs_sim_sfs.h"

void TSimSFSReference::set(const TObsSimSFS& obs) {
  const bool includeMonoSites = obs.switches.includeMonoSites;
  for (bool isMAF : {true, false}) {
    std::unique_ptr<AFS>& ref = isMAF ? maf : daf;
    std::unique_ptr<multiSFS>& multiRef = isMAF ? multiMAF : multiDAF;
    // Both copies are cleared first, so a kind the observation no longer has is never scored
    // against an older copy.
    ref.reset();
    multiRef.reset();
    if (const AFS* a = obs.spectrum(isMAF)) {
      ref = std::make_unique<AFS>(*a);
      ref->setExpJointAFStoObs(includeMonoSites);
      ref->isMAF = isMAF;
    }
    if (const multiSFS* m = obs.multiSpectrum(isMAF)) {
      multiRef = std::make_unique<multiSFS>(*m);
      multiRef->setExpJointAFStoObs(*m);
    }
  }
}

bool TSimSFSReference::score(const TObsSimSFS& obs, bool isMAF, double& lhood) {
  if (const multiSFS* m = obs.multiSpectrum(isMAF)) {
    const std::unique_ptr<multiSFS>& ref = isMAF ? multiMAF : multiDAF;
    if (!ref) return false;
    lhood = ref->computeLhood(*m, obs.switches.includeMonoSites);
    return true;
  }
  const AFS* a = obs.spectrum(isMAF);
  const std::unique_ptr<AFS>& ref = isMAF ? maf : daf;
  if (!a || !ref) return false;
  lhood = ref->computeTotLogLHood(*a, obs.switches.includeMonoSites);
  return true;
}
