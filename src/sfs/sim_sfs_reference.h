// TSimSFSReference: the spectra of a simulated data set made relative, against which
// the data set itself and its bootstrap replicates are scored.
#pragma once

#include <memory>

#include "sfs/afs.h"
#include "sfs/multi_sfs.h"

class TObsSimSFS;

class TSimSFSReference {
 public:
  // Copies of the current spectra of every kind, made relative (conditioned once).
  void set(const TObsSimSFS& obs);
  // log10 likelihood of the current minor- (isMAF) or derived-allele spectrum of `obs`;
  // false when that kind is not computed.
  bool score(const TObsSimSFS& obs, bool isMAF, double& lhood);

  std::unique_ptr<AFS> maf, daf;                 // per pool and pair, or pooled
  std::unique_ptr<multiSFS> multiMAF, multiDAF;  // multidimensional
};
